// GUIDs through __uuidof, which both MSVC's and Wine's UI Automation headers declare, so no
// file has to define them.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <uiautomation.h>

#include "platform/windows/com_uia_seam.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/windows/uia_node.h"

namespace korvane::platform::windows {

static_assert(sizeof(HRESULT) == sizeof(HResult));
static_assert(hr::kElementNotAvailable == static_cast<HResult>(UIA_E_ELEMENTNOTAVAILABLE));
static_assert(hr::kElementNotEnabled == static_cast<HResult>(UIA_E_ELEMENTNOTENABLED));
static_assert(hr::kNotSupported == static_cast<HResult>(UIA_E_NOTSUPPORTED));
static_assert(hr::kTimeout == static_cast<HResult>(UIA_E_TIMEOUT));
static_assert(hr::kClassNotRegistered == static_cast<HResult>(REGDB_E_CLASSNOTREG));
static_assert(hr::kDisconnected == static_cast<HResult>(RPC_E_DISCONNECTED));
static_assert(uia_type::kWindow == UIA_WindowControlTypeId && uia_type::kButton == UIA_ButtonControlTypeId &&
              uia_type::kEdit == UIA_EditControlTypeId && uia_type::kList == UIA_ListControlTypeId &&
              uia_type::kListItem == UIA_ListItemControlTypeId && uia_type::kGroup == UIA_GroupControlTypeId &&
              uia_type::kCheckBox == UIA_CheckBoxControlTypeId &&
              uia_type::kRadioButton == UIA_RadioButtonControlTypeId && uia_type::kText == UIA_TextControlTypeId &&
              uia_type::kToolBar == UIA_ToolBarControlTypeId && uia_type::kPane == UIA_PaneControlTypeId &&
              uia_type::kImage == UIA_ImageControlTypeId && uia_type::kMenu == UIA_MenuControlTypeId &&
              uia_type::kMenuItem == UIA_MenuItemControlTypeId && uia_type::kDocument == UIA_DocumentControlTypeId &&
              uia_type::kComboBox == UIA_ComboBoxControlTypeId &&
              uia_type::kScrollBar == UIA_ScrollBarControlTypeId &&
              uia_type::kHyperlink == UIA_HyperlinkControlTypeId && uia_type::kTab == UIA_TabControlTypeId &&
              uia_type::kTabItem == UIA_TabItemControlTypeId && uia_type::kCustom == UIA_CustomControlTypeId);

namespace {

template <typename T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

struct Apartment {
    bool open = true;
};

class ComElementRef final : public UiaElementRef {
public:
    ComElementRef(IUIAutomationElement* element, std::shared_ptr<Apartment> apartment)
        : element_(element), apartment_(std::move(apartment)) {}
    ~ComElementRef() override {
        if (apartment_->open) release(element_);
    }
    ComElementRef(const ComElementRef&) = delete;
    ComElementRef& operator=(const ComElementRef&) = delete;

    IUIAutomationElement* get() const { return apartment_->open ? element_ : nullptr; }

private:
    IUIAutomationElement* element_;
    std::shared_ptr<Apartment> apartment_;
};

std::u16string take_bstr(BSTR s) {
    std::u16string out;
    if (s) {
        out.assign(reinterpret_cast<const char16_t*>(s), SysStringLen(s));
        SysFreeString(s);
    }
    return out;
}

TreeScope tree_scope_of(UiaScope scope) {
    switch (scope) {
        case UiaScope::Children: return TreeScope_Children;
        case UiaScope::Descendants: return TreeScope_Descendants;
        case UiaScope::Subtree: break;
    }
    // The element and its descendants (the SDKs' headers spell this value differently).
    return static_cast<TreeScope>(TreeScope_Element | TreeScope_Children | TreeScope_Descendants);
}

IUIAutomationElement* element_of(const UiaElementRef& ref) { return static_cast<const ComElementRef&>(ref).get(); }

}  // namespace

class ComUiaSeam final : public UiaSeam {
public:
    ComUiaSeam() : apartment_(std::make_shared<Apartment>()) {}
    ~ComUiaSeam() override { close(); }

    HRESULT init() {
        // The newer client takes time-outs, so a hung window cannot hold a request without bound.
        HRESULT h = CoCreateInstance(__uuidof(CUIAutomation8), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                                     reinterpret_cast<void**>(&automation_));
        if (FAILED(h))
            h = CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                                 reinterpret_cast<void**>(&automation_));
        if (FAILED(h)) return h;
        if (SUCCEEDED(automation_->QueryInterface(__uuidof(IUIAutomation2), reinterpret_cast<void**>(&timed_)))) {
            timed_->put_ConnectionTimeout(kConnectionTimeoutMs);
            timed_->put_TransactionTimeout(kTransactionTimeoutMs);
        }
        if (FAILED(h = automation_->CreateCacheRequest(&request_))) return h;
        const PROPERTYID properties[] = {UIA_NamePropertyId,           UIA_ClassNamePropertyId,
                                         UIA_AutomationIdPropertyId,    UIA_ControlTypePropertyId,
                                         UIA_BoundingRectanglePropertyId, UIA_ProcessIdPropertyId,
                                         UIA_NativeWindowHandlePropertyId, UIA_IsOffscreenPropertyId};
        for (PROPERTYID p : properties)
            if (FAILED(h = request_->AddProperty(p))) return h;
        if (FAILED(h = automation_->CreateTrueCondition(&any_))) return h;
        return automation_->get_ControlViewCondition(&control_view_);
    }

    void close() {
        if (!apartment_->open) return;
        apartment_->open = false;
        release(control_view_);
        release(any_);
        release(request_);
        release(timed_);
        release(automation_);
    }

    HResult root(UiaSnapshot& out) override {
        if (!automation_) return hr::kObjectNotConnected;
        IUIAutomationElement* el = nullptr;
        const HRESULT h = automation_->GetRootElementBuildCache(request_, &el);
        if (FAILED(h)) return h;
        return adopt(el, out);
    }

    HResult children(const UiaElementRef& parent, std::vector<UiaSnapshot>& out) override {
        IUIAutomationElement* p = element_of(parent);
        if (!p) return hr::kObjectNotConnected;
        IUIAutomationElementArray* found = nullptr;
        const HRESULT h = p->FindAllBuildCache(TreeScope_Children, control_view_, request_, &found);
        if (FAILED(h)) return h;
        return take_array(found, out);
    }

    HResult find_first(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, UiaSnapshot& out,
                       bool& found) override {
        found = false;
        IUIAutomationElement* start = element_of(from);
        if (!start) return hr::kObjectNotConnected;
        IUIAutomationCondition* condition = nullptr;
        HRESULT h = condition_for(query, &condition);
        if (FAILED(h)) return h;
        const TreeScope tree_scope = tree_scope_of(scope);
        IUIAutomationElement* el = nullptr;
        // A search of a whole window (a long chat) takes the provider longer than a call about
        // one element: it gets the time UI Automation gives such a search by default.
        const bool deep = scope != UiaScope::Children;
        if (deep) set_transaction_timeout(kSearchTimeoutMs);
        // The cache request's view (the control view) is the view searched.
        h = start->FindFirstBuildCache(tree_scope, condition, request_, &el);
        if (deep) set_transaction_timeout(kTransactionTimeoutMs);
        condition->Release();
        if (FAILED(h) || !el) return h;
        h = adopt(el, out);
        found = SUCCEEDED(h);
        return h;
    }

    HResult find_all(const UiaElementRef& from, UiaScope scope, const UiaQuery& query,
                     std::vector<UiaSnapshot>& out) override {
        out.clear();
        IUIAutomationElement* start = element_of(from);
        if (!start) return hr::kObjectNotConnected;
        IUIAutomationCondition* condition = nullptr;
        HRESULT h = condition_for(query, &condition);
        if (FAILED(h)) return h;
        IUIAutomationElementArray* found = nullptr;
        const bool deep = scope != UiaScope::Children;
        if (deep) set_transaction_timeout(kSearchTimeoutMs);
        h = start->FindAllBuildCache(tree_scope_of(scope), condition, request_, &found);
        if (deep) set_transaction_timeout(kTransactionTimeoutMs);
        condition->Release();
        if (FAILED(h)) return h;
        return take_array(found, out);
    }

    bool window_exists(std::uintptr_t window) override { return IsWindow(reinterpret_cast<HWND>(window)) != FALSE; }

    HResult refresh(const UiaElementRef& element, UiaSnapshot& out) override {
        IUIAutomationElement* el = element_of(element);
        if (!el) return hr::kObjectNotConnected;
        IUIAutomationElement* updated = nullptr;
        const HRESULT h = el->BuildUpdatedCache(request_, &updated);
        if (FAILED(h)) return h;
        return adopt(updated, out);
    }

    HResult set_focus(const UiaElementRef& element) override {
        IUIAutomationElement* el = element_of(element);
        return el ? el->SetFocus() : hr::kObjectNotConnected;
    }

    HResult set_value(const UiaElementRef& element, const std::u16string& value) override {
        IUIAutomationValuePattern* pattern = nullptr;
        HRESULT h = value_pattern(element, pattern);
        if (FAILED(h)) return h;
        BOOL read_only = FALSE;
        if (SUCCEEDED(pattern->get_CurrentIsReadOnly(&read_only)) && read_only) {
            pattern->Release();
            return hr::kReadOnly;
        }
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()), static_cast<UINT>(value.size()));
        h = text ? pattern->SetValue(text) : E_OUTOFMEMORY;
        SysFreeString(text);
        pattern->Release();
        return h;
    }

    HResult get_value(const UiaElementRef& element, std::u16string& out) override {
        IUIAutomationValuePattern* pattern = nullptr;
        HRESULT h = value_pattern(element, pattern);
        if (FAILED(h)) return h;
        BSTR text = nullptr;
        h = pattern->get_CurrentValue(&text);
        pattern->Release();
        if (SUCCEEDED(h)) out = take_bstr(text);
        return h;
    }

    HResult same(const UiaElementRef& a, const UiaElementRef& b, bool& out) override {
        IUIAutomationElement* x = element_of(a);
        IUIAutomationElement* y = element_of(b);
        if (!automation_ || !x || !y) return hr::kObjectNotConnected;
        BOOL same = FALSE;
        const HRESULT h = automation_->CompareElements(x, y, &same);
        out = same != FALSE;
        return h;
    }

private:
    // The element's Value pattern; the caller releases it.
    static HRESULT value_pattern(const UiaElementRef& element, IUIAutomationValuePattern*& pattern) {
        IUIAutomationElement* el = element_of(element);
        if (!el) return hr::kObjectNotConnected;
        const HRESULT h = el->GetCurrentPatternAs(UIA_ValuePatternId, __uuidof(IUIAutomationValuePattern),
                                                  reinterpret_cast<void**>(&pattern));
        if (FAILED(h)) return h;
        return pattern ? S_OK : static_cast<HRESULT>(hr::kNotSupported);
    }

    static constexpr DWORD kConnectionTimeoutMs = 1000;
    static constexpr DWORD kTransactionTimeoutMs = 3000;
    static constexpr DWORD kSearchTimeoutMs = 20000;

    // The client is this thread's own, so the setting holds for the next call alone.
    void set_transaction_timeout(DWORD ms) {
        if (timed_) timed_->put_TransactionTimeout(ms);
    }

    HRESULT property_condition(PROPERTYID property, const std::u16string& value, IUIAutomationCondition** out) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()), static_cast<UINT>(value.size()));
        if (!v.bstrVal) return E_OUTOFMEMORY;
        const HRESULT h = automation_->CreatePropertyCondition(property, v, out);
        VariantClear(&v);
        return h;
    }

    // All conditions of the query joined with And; the true condition when it has none.
    HRESULT condition_for(const UiaQuery& query, IUIAutomationCondition** out) {
        std::vector<IUIAutomationCondition*> parts;
        HRESULT h = S_OK;
        if (query.control_type_id) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = *query.control_type_id;
            IUIAutomationCondition* c = nullptr;
            h = automation_->CreatePropertyCondition(UIA_ControlTypePropertyId, v, &c);
            if (SUCCEEDED(h)) parts.push_back(c);
        }
        const std::pair<PROPERTYID, const std::optional<std::u16string>*> texts[] = {
            {UIA_NamePropertyId, &query.name},
            {UIA_ClassNamePropertyId, &query.class_name},
            {UIA_AutomationIdPropertyId, &query.automation_id}};
        for (const auto& [property, value] : texts) {
            if (FAILED(h) || !*value) continue;
            IUIAutomationCondition* c = nullptr;
            h = property_condition(property, **value, &c);
            if (SUCCEEDED(h)) parts.push_back(c);
        }
        // The alternatives joined with Or, as one more part.
        IUIAutomationCondition* any = nullptr;
        for (std::size_t i = 0; SUCCEEDED(h) && i < query.any_of.size(); ++i) {
            IUIAutomationCondition* alternative = nullptr;
            h = condition_for(query.any_of[i], &alternative);
            if (FAILED(h)) break;
            if (!any) {
                any = alternative;
                continue;
            }
            IUIAutomationCondition* either = nullptr;
            h = automation_->CreateOrCondition(any, alternative, &either);
            any->Release();
            alternative->Release();
            any = SUCCEEDED(h) ? either : nullptr;
        }
        if (any) parts.push_back(any);
        IUIAutomationCondition* joined = nullptr;
        if (SUCCEEDED(h) && parts.empty()) {
            any_->AddRef();
            joined = any_;
        }
        for (std::size_t i = 0; SUCCEEDED(h) && i < parts.size(); ++i) {
            if (!joined) {
                joined = parts[i];
                parts[i] = nullptr;
                continue;
            }
            IUIAutomationCondition* both = nullptr;
            h = automation_->CreateAndCondition(joined, parts[i], &both);
            joined->Release();
            joined = SUCCEEDED(h) ? both : nullptr;
        }
        for (IUIAutomationCondition* c : parts) release(c);
        if (FAILED(h)) {
            release(joined);
            return h;
        }
        *out = joined;
        return S_OK;
    }

    // Takes ownership of a found array (null: nothing found) and loads its elements.
    HRESULT take_array(IUIAutomationElementArray* found, std::vector<UiaSnapshot>& out) {
        out.clear();
        if (!found) return S_OK;
        int count = 0;
        HRESULT h = found->get_Length(&count);
        if (SUCCEEDED(h))
            h = gather_elements(count,
                                [&](int i, UiaSnapshot& s) {
                                    IUIAutomationElement* el = nullptr;
                                    const HRESULT got = found->GetElement(i, &el);
                                    return FAILED(got) ? got : adopt(el, s);
                                },
                                out);
        found->Release();
        return h;
    }

    // Takes ownership of el and reads its cached properties.
    HRESULT adopt(IUIAutomationElement* el, UiaSnapshot& out) {
        auto ref = std::make_shared<ComElementRef>(el, apartment_);
        BSTR s = nullptr;
        HRESULT h;
        if (FAILED(h = el->get_CachedName(&s))) return h;
        out.name = take_bstr(s);
        if (FAILED(h = el->get_CachedClassName(&s))) return h;
        out.class_name = take_bstr(s);
        if (FAILED(h = el->get_CachedAutomationId(&s))) return h;
        out.automation_id = take_bstr(s);
        CONTROLTYPEID type = 0;
        if (FAILED(h = el->get_CachedControlType(&type))) return h;
        out.control_type_id = type;
        RECT r{};
        if (FAILED(h = el->get_CachedBoundingRectangle(&r))) return h;
        out.rect = {r.left, r.top, r.right, r.bottom};
        int pid = 0;
        if (FAILED(h = el->get_CachedProcessId(&pid))) return h;
        out.process_id = pid;
        UIA_HWND window = nullptr;
        if (FAILED(h = el->get_CachedNativeWindowHandle(&window))) return h;
        out.native_window = reinterpret_cast<std::uintptr_t>(window);
        BOOL offscreen = FALSE;
        if (FAILED(h = el->get_CachedIsOffscreen(&offscreen))) return h;
        out.offscreen = offscreen != FALSE;
        out.element = std::move(ref);
        return S_OK;
    }

    std::shared_ptr<Apartment> apartment_;
    IUIAutomation* automation_ = nullptr;
    IUIAutomation2* timed_ = nullptr;  // null where the client takes no time-outs
    IUIAutomationCacheRequest* request_ = nullptr;
    IUIAutomationCondition* control_view_ = nullptr;
    IUIAutomationCondition* any_ = nullptr;
};

std::shared_ptr<ComUiaSeam> make_com_uia_seam(HResult& error) {
    auto seam = std::make_shared<ComUiaSeam>();
    error = seam->init();
    if (FAILED(error)) {
        seam->close();
        return nullptr;
    }
    return seam;
}

void close_com_uia_seam(ComUiaSeam& seam) { seam.close(); }

std::shared_ptr<UiaSeam> as_seam(const std::shared_ptr<ComUiaSeam>& seam) { return seam; }

}  // namespace korvane::platform::windows
