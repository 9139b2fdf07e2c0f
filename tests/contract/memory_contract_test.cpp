// The desktop contract against the in-memory desktop.
#include "desktop_contract.h"

#include <map>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"

namespace korvane::contract {
namespace {

using platform::Rect;
using platform::memory::MemoryDesktop;
using platform::memory::MemoryNode;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;

// The frame a window draws around its client area.
constexpr long kFrameX = 8;
constexpr long kCaption = 31;
constexpr long kHomeX = 100;
constexpr long kHomeY = 80;
const std::string kProgram = "C:\\Korvane\\korvane_contract_program.exe";

class MemoryHost final : public DesktopHost {
public:
    MemoryHost() {
        pid_ = desktop_.add_process("korvane_tests.exe");
        // The other window is another program's, as the operator's window is.
        other_pid_ = desktop_.add_process("notepad.exe");
        other_ = desktop_.open_window({kOtherTitle, kWindowClass, "", ControlType::Window, {600, 300, 900, 600}},
                                      other_pid_);
        window_ = desktop_.open_window(
            {kWindowTitle, kWindowClass, "", ControlType::Window,
             {kHomeX, kHomeY, kHomeX + kWindowWidth, kHomeY + kWindowHeight}},
            pid_);
        std::map<std::string, MemoryNodePtr> made;
        for (const ControlSpec& c : kControls) {
            const long left = kHomeX + kFrameX + c.x, top = kHomeY + kCaption + c.y;
            MemoryNodePtr parent = c.parent_id ? made.at(c.parent_id) : window_;
            made[c.id] = parent->add_child(
                {c.name, c.class_name, c.id, c.type, Rect{left, top, left + c.width, top + c.height}});
        }
        edit_ = made.at("201");
        controls_ = made;
        set_list_lines(kListLines);
        for (const char* id : {"202", "205"}) made.at(id)->on_click([this, id](MemoryNode&, auto) { ++clicks_[id]; });
        // A started program shows its window, titled by its first argument.
        desktop_.on_start_program([this](const std::string& path, const std::vector<std::string>& args) {
            if (path != kProgram) return false;
            const long pid = desktop_.add_process("korvane_contract_program.exe");
            desktop_.set_process_path(pid, path);
            desktop_.open_window({args.empty() ? "" : args[0], "KorvaneTestWindow", "", ControlType::Window,
                                  {720, 560, 1120, 860}},
                                 pid);
            return true;
        });
    }

    platform::Desktop& desktop() override { return desktop_; }
    NativeHandle window() override { return window_->native_window_handle(); }
    NativeHandle other_window() override { return other_->native_window_handle(); }
    bool reset() override {
        desktop_.operator_lets_go();
        desktop_.restore(window());
        edit_->assign_value("");
        set_list_lines(kListLines);
        for (auto& [id, node] : controls_) node->set_hidden(false);
        for (const ControlSpec& c : kControls) controls_.at(c.id)->set_name(c.name);
        return desktop_.move_window(window(), kHomeX, kHomeY, kWindowWidth, kWindowHeight) &&
               desktop_.set_foreground(window());
    }
    std::string edit_text() override { return edit_->value(); }
    int clicks_on(const std::string& id) override { return clicks_[id]; }
    std::string focused_id() override {
        const MemoryNodePtr f = desktop_.focused();
        return f && f->top_window() == window_ ? f->automation_id() : std::string();
    }
    bool topmost(NativeHandle w) override { return desktop_.is_topmost(w); }
    void show_control(const std::string& id, bool shown) override { controls_.at(id)->set_hidden(!shown); }
    void rename_control(const std::string& id, const std::string& name) override { controls_.at(id)->set_name(name); }
    bool make_busy(bool busy) override {
        desktop_.set_process_busy(pid_, busy);
        return true;
    }
    void scroll_list(bool to_end) override {
        if (list_lines_ > 7) controls_.at("203")->set_vertical_scroll(to_end ? 100.0 : 0.0);
    }
    // Seven lines show at once; the list starts at its top.
    void set_list_lines(int lines) override {
        list_lines_ = lines;
        controls_.at("203")->set_vertical_scroll(lines > 7 ? 0.0 : platform::kAllInView);
    }
    void minimise(bool minimised) override {
        if (minimised)
            desktop_.minimise(window());
        else
            desktop_.restore(window());
    }
    bool hold_foreground(NativeHandle w) override {
        desktop_.operator_works_in(w);
        return true;
    }
    void other_program_copies(const std::string& text) override { desktop_.program_copies(other_pid_, text); }
    long other_program_pid() override { return other_pid_; }
    void other_program_holds_clipboard(bool holds) override { desktop_.program_holds_clipboard(holds); }
    NativeHandle open_temporary_window() override {
        temporary_ = desktop_.open_window({kTemporaryTitle, kWindowClass, "", ControlType::Window, {700, 500, 1100, 800}},
                                          pid_);
        return temporary_->native_window_handle();
    }
    void close_temporary_window() override { temporary_->remove(); }
    std::string program_path() override { return kProgram; }
    std::string program_image() override { return "korvane_contract_program.exe"; }
    bool eventually(const std::function<bool()>& condition, double) override { return condition(); }

private:
    platform::VirtualClock clock_;
    MemoryDesktop desktop_{clock_};
    long pid_ = 0;
    long other_pid_ = 0;
    MemoryNodePtr window_, other_, edit_, temporary_;
    std::map<std::string, int> clicks_;
    std::map<std::string, MemoryNodePtr> controls_;
    int list_lines_ = kListLines;
};

INSTANTIATE_TEST_SUITE_P(Memory, DesktopContract,
                         ::testing::Values(HostMaker{"MemoryDesktop", [] { return std::make_unique<MemoryHost>(); }}),
                         host_name);

}  // namespace
}  // namespace korvane::contract
