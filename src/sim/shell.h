#pragma once
// What a surface of the simulated client may ask of the client it belongs to: the desktop,
// the account's data, the main window and the process, and what a surface cannot do alone
// (show another page, open a top-level window of the client's process, open a friend's
// album or the picture viewer, which are surfaces of their own). Surfaces
// include this header, never the client's, so they cannot reach each other directly.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/account.h"

namespace korvane::sim {

using platform::Rect;
using platform::memory::MemoryDesktop;
using platform::memory::MemoryNode;
using platform::memory::MemoryNodePtr;
using platform::memory::NodeProps;

// How long the client takes to show what a click opens, as a real one does: a pop-up, menu
// or pane inside a window, and a window of its own. Until then lookups and clicks miss it.
// These are the quickest reactions; each one takes between its base and 3 × its base.
constexpr double kPopupDelay = 0.3;
constexpr double kWindowDelay = 0.5;
// A list drawing the rows a page key brings into view: rows it holds already, so quicker.
constexpr double kScrollDelay = 0.1;
constexpr double kSlowestReaction = 3.0;  // × the base
// The longest any reaction takes: what a scenario waits for a window that was opened before
// the flow starts.
constexpr double kLongestReaction = kWindowDelay * kSlowestReaction;

// How a client's reactions are drawn: each at its base; spread between its base and 3 × it,
// from a generator seeded per client, so a run repeats; or each at 3 × its base, the case a
// flow must survive.
struct ReactionPace {
    enum class Kind { Quickest, Spread, Slowest };
    Kind kind = Kind::Spread;
    std::uint32_t seed = 1;
};
// "quickest", "spread", "slowest"; nothing for another word.
std::optional<ReactionPace::Kind> reaction_kind_from_name(const std::string& name);
// The pace clients started from now on get. The environment variable KORVANE_SIM_REACTIONS
// ("quickest", "spread", "slowest") sets the default, so whole test suites can run at one.
ReactionPace default_reaction_pace();
void set_default_reaction_pace(const ReactionPace& pace);

// The pages the navigation bar's buttons show.
enum class Page { Chats, Contacts, Moments };

class ClientShell {
public:
    virtual ~ClientShell() = default;

    virtual MemoryDesktop& desktop() const = 0;
    virtual Account& account() = 0;
    virtual MemoryNodePtr window() const = 0;
    virtual long pid() const = 0;
    virtual void show_page(Page page) = 0;
    // A new top-level window of this client's process, in front of the others, shown once
    // `delay` seconds have passed.
    virtual MemoryNodePtr open_popup(NodeProps props, double delay) = 0;
    // The friend's album window (nothing when the account has no album of that friend).
    virtual void open_album(const std::string& owner) = 0;
    // The picture viewer on one picture of a post.
    virtual void open_picture(const std::string& picture) = 0;
    // How long this reaction takes, for one whose quickest is `base` seconds.
    virtual double reaction(double base) = 0;

    // A rectangle relative to where the main window stands now, so surfaces opened after a
    // move land inside it. The distances are those at 100 % scaling; the layout grows with
    // the window's DPI.
    Rect at(long left, long top, long right, long bottom) const {
        const Rect w = window()->bounding_rectangle();
        return Rect{w.left + scaled(left), w.top + scaled(top), w.left + scaled(right), w.top + scaled(bottom)};
    }
    // A distance at 100 % scaling, at the main window's DPI.
    long scaled(long pixels) const {
        return pixels * static_cast<long>(desktop().window_dpi(window()->native_window_handle())) /
               static_cast<long>(platform::kDefaultDpi);
    }
    double now() const { return desktop().clock().steady_seconds(); }
};

}  // namespace korvane::sim
