#pragma once
// The in-memory desktop as the simulated clients see it: every call goes to the memory
// desktop, and opening a path through the shell can start a program of the simulation
// (opening Weixin.exe starts a client, as a double-click on the real file does).

#include <functional>
#include <string>

#include "platform/memory/memory_desktop.h"

namespace korvane::sim {

class SimulatedDesktop final : public platform::Desktop {
public:
    // Gives true when the path started something of the simulation.
    using OpenPathHook = std::function<bool(const std::string& path)>;

    explicit SimulatedDesktop(platform::memory::MemoryDesktop& memory) : memory_(memory) {}

    platform::memory::MemoryDesktop& memory() { return memory_; }
    void on_open_path(OpenPathHook hook);

    platform::NodePtr root() override { return memory_.root(); }
    platform::Clock& clock() override { return memory_.clock(); }
    std::unique_ptr<platform::ThreadScope> enter_thread() override { return memory_.enter_thread(); }
    void move_pointer(platform::Point p) override { memory_.move_pointer(p); }
    platform::Point pointer_position() override { return memory_.pointer_position(); }
    void click(platform::MouseButton button) override { memory_.click(button); }
    void wheel(int delta) override { memory_.wheel(delta); }
    void press_key(platform::Key key, unsigned modifiers = platform::NoModifier) override {
        memory_.press_key(key, modifiers);
    }
    void type_text(const std::string& utf8) override { memory_.type_text(utf8); }
    platform::Size screen_size() override { return memory_.screen_size(); }
    bool move_window(platform::NativeHandle window, long x, long y, long width, long height) override {
        return memory_.move_window(window, x, y, width, height);
    }
    bool set_topmost(platform::NativeHandle window, bool topmost) override {
        return memory_.set_topmost(window, topmost);
    }
    bool set_foreground(platform::NativeHandle window) override { return memory_.set_foreground(window); }
    platform::NativeHandle foreground_window() override { return memory_.foreground_window(); }
    bool post_input_language_request(platform::NativeHandle window, unsigned language_id) override {
        return memory_.post_input_language_request(window, language_id);
    }
    bool set_clipboard_text(const std::string& text) override { return memory_.set_clipboard_text(text); }
    std::optional<std::string> clipboard_text() override { return memory_.clipboard_text(); }
    std::vector<platform::ProcessInfo> list_processes(const std::string& image_name) override {
        return memory_.list_processes(image_name);
    }
    int kill_processes(const std::string& image_name) override { return memory_.kill_processes(image_name); }
    bool start_program(const std::string& path, const std::vector<std::string>& args = {}) override {
        return memory_.start_program(path, args);
    }
    bool open_path(const std::string& path) override;
    bool capture_screen(const platform::Rect& area, const std::string& png_path) override {
        return memory_.capture_screen(area, png_path);
    }

private:
    platform::memory::MemoryDesktop& memory_;
    std::mutex mutex_;
    OpenPathHook open_hook_;
};

}  // namespace korvane::sim
