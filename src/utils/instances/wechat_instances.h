#pragma once
// The running chat clients: starting several at once, listing them with their accounts, and
// reading one client's nickname, account and head image through its profile pop-up. Plain
// C++ on the desktop port.

#include <atomic>
#include <string>
#include <vector>

#include "platform/ui_element.h"
#include "utils/core/console.h"

namespace korvane::instances {

struct AccountInfo {
    std::string nickname;
    std::string account;
};

// "head_view_" + the account with \ / * ? : " < > | replaced by "_" + ".png".
std::string head_image_file_name(const std::string& account);

// The folder of the head images: the trimmed image-save setting, or the working directory
// when it is empty.
std::string head_image_directory(const std::string& image_save_setting);

// Clicks the avatar, reads the client's own profile pop-up, saves the head image under
// image_directory and closes the pop-up again, also when a step after its opening failed.
// A failure is logged as "[账号获取错误] {error}" and gives what was read before it.
AccountInfo get_wechat_account_info(platform::Desktop& desktop, const platform::UiElement& window,
                                    const std::string& image_directory, const LineSink& log);

struct InstanceRow {
    long pid = 0;
    AccountInfo info;
    std::string head_image;  // the file the head image was saved to (it may be missing)
};

struct InstanceListing {
    std::vector<InstanceRow> rows;
    // False when a failure ended the listing early; the rows read before it stay.
    bool complete = false;
    // What ended it early, as the failure said it ("" when it was stopped or is complete).
    std::string failure;
};

// Every main window in the desktop's order, activated and read with get_wechat_account_info.
// Diagnostics are console lines; a failure is "[刷新错误] {error}". A set stop flag ends the
// listing, incomplete, before the next window.
InstanceListing list_wechat_instances(platform::Desktop& desktop, const std::string& image_save_setting,
                                      const LineSink& log, const std::atomic<bool>* stop = nullptr);

struct LaunchOutcome {
    bool launched = false;  // false: no install path, nothing touched
    int ended = 0;          // clients ended
    int started = 0;        // starts the shell accepted
};

// Ends every running client, then opens the install path `count` times through the shell.
// An empty path logs "请先设置微信安装目录！" and touches nothing.
LaunchOutcome launch_multiple_wechat(platform::Desktop& desktop, const std::string& install_path, int count,
                                     const LineSink& log);

}  // namespace korvane::instances
