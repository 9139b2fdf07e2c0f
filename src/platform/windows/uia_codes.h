#pragma once
// The UI Automation and COM numbers the adapter's logic works with, spelled out so that the
// logic builds without the Windows headers. The COM client checks them against the SDK's.

#include <cstdint>

namespace korvane::platform::windows {

using HResult = std::int32_t;

constexpr HResult hresult(std::uint32_t code) { return static_cast<HResult>(code); }
constexpr bool failed(HResult hr) { return hr < 0; }

namespace hr {
constexpr HResult kOk = 0;
constexpr HResult kFail = hresult(0x80004005u);                    // E_FAIL
constexpr HResult kNoInterface = hresult(0x80004002u);             // E_NOINTERFACE
constexpr HResult kInvalidArg = hresult(0x80070057u);              // E_INVALIDARG
constexpr HResult kAccessDenied = hresult(0x80070005u);            // E_ACCESSDENIED
constexpr HResult kClassNotRegistered = hresult(0x80040154u);      // REGDB_E_CLASSNOTREG
constexpr HResult kComNotInitialized = hresult(0x800401F0u);       // CO_E_NOTINITIALIZED
constexpr HResult kObjectNotConnected = hresult(0x800401FDu);      // CO_E_OBJNOTCONNECTED
constexpr HResult kDisconnected = hresult(0x80010108u);            // RPC_E_DISCONNECTED
constexpr HResult kServerUnavailable = hresult(0x800706BAu);       // RPC_S_SERVER_UNAVAILABLE
constexpr HResult kCallFailed = hresult(0x800706BEu);              // RPC_S_CALL_FAILED
constexpr HResult kElementNotEnabled = hresult(0x80040200u);       // UIA_E_ELEMENTNOTENABLED
constexpr HResult kElementNotAvailable = hresult(0x80040201u);     // UIA_E_ELEMENTNOTAVAILABLE
constexpr HResult kNotSupported = hresult(0x80040204u);            // UIA_E_NOTSUPPORTED
constexpr HResult kInvalidOperation = hresult(0x80131509u);        // UIA_E_INVALIDOPERATION
constexpr HResult kTimeout = hresult(0x80131505u);                 // UIA_E_TIMEOUT
constexpr HResult kCallRejected = hresult(0x80010001u);            // RPC_E_CALL_REJECTED
constexpr HResult kRetryLater = hresult(0x8001010Au);              // RPC_E_SERVERCALL_RETRYLATER
constexpr HResult kRpcTimeout = hresult(0x8001011Fu);              // RPC_E_TIMEOUT
constexpr HResult kWrongThread = hresult(0x8001010Eu);             // RPC_E_WRONG_THREAD
// The adapter's own code (customer bit set): the Value pattern reports a read-only value.
constexpr HResult kReadOnly = hresult(0xA0040001u);
}  // namespace hr

// How a failed call is taken: the element has gone, its process is busy (it is still there),
// or anything else.
enum class UiaFailure { None, Gone, Busy, Other };

// UIA_*ControlTypeId
namespace uia_type {
constexpr int kButton = 50000;
constexpr int kCalendar = 50001;
constexpr int kCheckBox = 50002;
constexpr int kComboBox = 50003;
constexpr int kEdit = 50004;
constexpr int kHyperlink = 50005;
constexpr int kImage = 50006;
constexpr int kListItem = 50007;
constexpr int kList = 50008;
constexpr int kMenu = 50009;
constexpr int kMenuBar = 50010;
constexpr int kMenuItem = 50011;
constexpr int kRadioButton = 50013;
constexpr int kScrollBar = 50014;
constexpr int kTab = 50018;
constexpr int kTabItem = 50019;
constexpr int kText = 50020;
constexpr int kToolBar = 50021;
constexpr int kCustom = 50025;
constexpr int kGroup = 50026;
constexpr int kDocument = 50030;
constexpr int kWindow = 50032;
constexpr int kPane = 50033;
constexpr int kAppBar = 50040;
}  // namespace uia_type

}  // namespace korvane::platform::windows
