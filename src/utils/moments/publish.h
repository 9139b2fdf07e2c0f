#pragma once
// Posting one Moments entry through the client the way an operator does: the first main
// window's "朋友圈" button, the Moments window's "发表", the pictures through the file
// dialog, the text pasted from the clipboard, the visibility by one contact tag when the
// settings ask for it, the publish button, then the posting time stamped in the Moments
// database. The Moments window stays open. Messages are console lines.

#include <stdexcept>
#include <string>

#include "utils/flow/flow_context.h"
#include "utils/moments/moments_text.h"

namespace korvane::moments {

// "%Y-%m-%d %H:%M" of a local time, as the status columns hold it.
std::string status_time(const platform::LocalTime& t);

// The folder part of a picture path (before its last "\" or "/"); empty without one.
std::string picture_folder(const std::string& path);

// A post that was refused or could not be written; the client is left as it was found.
class PublishFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a comma-separated list of picture paths names at least one picture.
bool has_pictures(const std::string& image_paths);

class CirclePublisher {
public:
    // random draws the gaps between zero-width spaces; empty: a generator seeded from the system.
    explicit CirclePublisher(flow::FlowContext& context, RandomInt random = {});

    // Yes once the publish button was pressed and the status update was made (its own
    // failure is only a console line). A row without pictures, or pictures the file dialog
    // does not find, throw PublishFailed (dialog and Moments window closed); another control
    // that does not appear throws ElementNotFound.
    bool publish_circle(const std::string& text, const std::string& image_paths, const std::string& key);

private:
    void add_pictures(const platform::UiElement& moments, const std::string& image_paths);
    void paste_text(const platform::UiElement& moments, const std::string& text);
    void choose_visibility(const platform::UiElement& moments);

    flow::FlowContext& ctx_;
    RandomInt random_;
};

}  // namespace korvane::moments
