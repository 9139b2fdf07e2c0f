// The instance list against two simulated clients: each client's own profile pop-up is read
// and closed again, whatever fails on the way, and the head images are named safely.

#include "utils/instances/wechat_instances.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "python_oracle.h"
#include "sim/scenario.h"
#include "two_clients_fixture.h"

namespace korvane::testing {
namespace {

class InstancesTest : public TwoClientsTest {
protected:
    TempDir dir;
};

TEST_F(InstancesTest, EveryClientShowsItsOwnAccountAndItsPopupIsClosedEvenWhenTheImageCannotBeSaved) {
    struct Case {
        const char* name;
        std::string image_folder;
        long save_errors;
    };
    const Case cases[] = {
        {"writable folder", dir.path().string(), 0},
        // A fresh setup's picture folder is made on the way.
        {"folder not made yet", (dir.path() / "not" / "yet").string(), 0},
        {"folder that cannot be made", (dir.path() / "a-file" / "below").string(), 2},
    };
    std::FILE* blocker = std::fopen((dir.path() / "a-file").string().c_str(), "w");
    ASSERT_TRUE(blocker);
    std::fclose(blocker);
    for (const Case& c : cases) {
        log.clear();
        const instances::InstanceListing listing = instances::list_wechat_instances(desktop, " " + c.image_folder + " ", sink);
        ASSERT_TRUE(listing.complete) << c.name;
        ASSERT_EQ(listing.rows.size(), 2u) << c.name;
        for (const instances::InstanceRow& row : listing.rows) {
            sim::SimClient& client = row.pid == first.pid() ? first : second;
            EXPECT_EQ(row.info.account, client.account().wechat_id) << c.name << ", PID " << row.pid;
            EXPECT_EQ(row.info.nickname, client.account().nickname) << c.name << ", PID " << row.pid;
            EXPECT_EQ(row.head_image,
                      (std::filesystem::path(c.image_folder) / ("head_view_" + client.account().wechat_id + ".png")).string());
            EXPECT_EQ(std::filesystem::exists(row.head_image), c.save_errors == 0) << c.name;
        }
        EXPECT_NE(listing.rows[0].pid, listing.rows[1].pid);
        for (sim::SimClient* client : {&first, &second})
            EXPECT_FALSE(client->profile_popup()) << c.name << ": the pop-up of " << client->account().wechat_id;
        EXPECT_EQ(count_prefix("[账号获取错误] 无法保存头像: "), c.save_errors) << c.name;
    }
    EXPECT_EQ(first.avatar_clicks(), 2 * static_cast<int>(std::size(cases))) << "each read opens and closes the pop-up";
    EXPECT_EQ(second.avatar_clicks(), 2 * static_cast<int>(std::size(cases)));
}

TEST_F(InstancesTest, AnotherClientsOpenPopupIsNeverTakenForThisOne) {
    // The first client's pop-up stands open, as a read that broke off would leave it, and
    // covers the second client's avatar: the click meant for that avatar is not made.
    const platform::Rect frame = first.main_window()->bounding_rectangle();
    desktop.move_pointer({frame.left + sim::SimClient::kAvatarX, frame.top + sim::SimClient::kAvatarY});
    desktop.click(platform::MouseButton::Left);
    ASSERT_TRUE(first.profile_popup());

    const instances::AccountInfo info =
        instances::get_wechat_account_info(desktop, element(second.main_window()), dir.path().string(), sink);
    EXPECT_EQ(info.account, "") << "never the first client's account";
    EXPECT_EQ(info.nickname, "");
    EXPECT_EQ(count_prefix("[账号获取错误] clicking "), 1);
    EXPECT_EQ(count_prefix("[账号获取错误] 未找到资料卡弹窗"), 0);
    EXPECT_TRUE(first.profile_popup()) << "not this read's to close";
    EXPECT_FALSE(second.profile_popup());
}

TEST_F(InstancesTest, AStopFlagSetDuringOneClientEndsTheListingBeforeTheNext) {
    std::atomic<bool> stop{false};
    const LineSink stopping = [&](const std::string& line) {
        sink(line);
        if (line.rfind("微信号: ", 0) == 0) stop = true;
    };
    const instances::InstanceListing listing =
        instances::list_wechat_instances(desktop, dir.path().string(), stopping, &stop);
    EXPECT_FALSE(listing.complete);
    ASSERT_EQ(listing.rows.size(), 1u) << "the client being read is finished";
    sim::SimClient& read = listing.rows[0].pid == first.pid() ? first : second;
    sim::SimClient& untouched = &read == &first ? second : first;
    EXPECT_EQ(listing.rows[0].info.account, read.account().wechat_id);
    EXPECT_FALSE(read.profile_popup()) << "its pop-up is closed again";
    EXPECT_EQ(untouched.avatar_clicks(), 0);
}

class ScaledClientTest : public MemoryDesktopTest {
protected:
    TempDir dir;
    std::vector<std::string> log;

    // Reads the client's account, checks that its pop-up was closed again, and ends it.
    instances::AccountInfo read_and_end(sim::SimClient& client) {
        log.clear();
        const instances::AccountInfo info = instances::get_wechat_account_info(
            desktop, element(client.main_window()), dir.path().string(),
            [&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(client.avatar_clicks(), 2);
        EXPECT_FALSE(client.profile_popup());
        desktop.end_process(client.pid());
        return info;
    }
};

TEST_F(ScaledClientTest, TheAvatarIsHitAtEveryScreenScaling) {
    for (const unsigned dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE("DPI " + std::to_string(dpi));
        sim::SimClient client(desktop, sim::scenario::account("小柯助手", "wxid_scaled"), 200, 100, dpi);
        const platform::Rect avatar = client.avatar()->bounding_rectangle();
        // The fixture shows the fault: away from 100 %, the distances unscaled miss the avatar.
        EXPECT_EQ(avatar.contains(200 + sim::SimClient::kAvatarX, 100 + sim::SimClient::kAvatarY), dpi == 96u);
        const instances::AccountInfo info = read_and_end(client);
        EXPECT_EQ(info.account, "wxid_scaled");
        EXPECT_EQ(info.nickname, "小柯助手");
    }
}

// The pop-up shows after the client's time and fills in its lines later still: at every pace
// the account is read once they are there, never as empty texts of a card not filled in yet.
TEST_F(ScaledClientTest, AtEveryPaceThePopupIsReadOnceItHasFilledInItsLines) {
    const sim::ReactionPace previous = sim::default_reaction_pace();
    for (const char* name : {"quickest", "spread", "slowest"}) {
        SCOPED_TRACE(name);
        sim::ReactionPace pace = previous;
        pace.kind = *sim::reaction_kind_from_name(name);
        sim::set_default_reaction_pace(pace);
        sim::SimClient client(desktop, sim::scenario::account("小柯助手", "wxid_paced"), 200, 100);
        sim::set_default_reaction_pace(previous);
        const instances::AccountInfo info = read_and_end(client);
        EXPECT_EQ(info.nickname, "小柯助手");
        EXPECT_EQ(info.account, "wxid_paced");
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("[账号获取错误]", 0) == 0; }), 0);
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "head_view_wxid_paced.png"));
        std::filesystem::remove(dir.path() / "head_view_wxid_paced.png");
    }
}

TEST(HeadImage, FileNameReplacesTheCharactersWindowsRefuses) {
    EXPECT_EQ(instances::head_image_file_name(R"(a:b/c\d*e?f"g<h>i|j)"), "head_view_a_b_c_d_e_f_g_h_i_j.png");
    EXPECT_EQ(instances::head_image_file_name("微信号_1"), "head_view_微信号_1.png");
}

}  // namespace
}  // namespace korvane::testing
