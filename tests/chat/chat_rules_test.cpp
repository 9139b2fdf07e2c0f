// Reading chat entries and message items, the menu offsets, sync batches, template answers
// and the add-member cell.

#include <gtest/gtest.h>

#include "utils/chat/chat_entry.h"
#include "utils/chat/member_grid.h"
#include "utils/chat/menu_offsets.h"
#include "utils/chat/sync_batches.h"
#include "utils/chat/template_answer.h"

namespace korvane::chat {
namespace {

struct EntryCase {
    const char* name;
    bool parsed;
    const char* sender;
    const char* count;
    const char* time;
};

TEST(ChatEntry, SplitsSenderCountAndTime) {
    const EntryCase cases[] = {
        {"张三 3条未读 你好 12:30", true, "张三", "3条未读", "12:30"},
        {"已置顶 工作群 2条未读 [图片] 昨天", true, "工作群", "2条未读", "昨天"},
        {"  Anna Lee 12条未读 see you tomorrow 星期一 ", true, "Anna Lee", "12条未读", "星期一"},
        {"已置顶 已置顶 老板 1条未读 12:00", true, "老板", "1条未读", "12:00"},
        {"张三 3条未读", false, "", "", ""},        // nothing after the count
        {"张三 你好 12:30", false, "", "", ""},      // no count part
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = parse_chat_entry(c.name);
        ASSERT_EQ(entry.has_value(), c.parsed);
        if (!entry) continue;
        EXPECT_EQ(entry->sender, c.sender);
        EXPECT_EQ(entry->count_part, c.count);
        EXPECT_EQ(entry->time, c.time);
    }
}

TEST(ChatEntry, UnreadCountIsADecimalNumberOrAFailure) {
    EXPECT_EQ(unread_count("3条未读"), 3);
    EXPECT_EQ(unread_count("120条未读"), 120);
    for (const char* bad : {"条未读", "三条未读", "-1条未读", "1x条未读", "99999999999条未读"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(unread_count(bad), std::invalid_argument);
    }
}

TEST(ChatEntry, OnlyUnreadChatsOfPeopleAndGroupsAreScanned) {
    EXPECT_TRUE(is_unread_chat_entry("张三 3条未读 你好 12:30"));
    EXPECT_FALSE(is_unread_chat_entry("张三 你好 12:30"));
    EXPECT_FALSE(is_unread_chat_entry("腾讯新闻 公众号 2条未读 早报 08:00"));
    EXPECT_FALSE(is_unread_chat_entry("银行 服务号 1条未读 账单 08:00"));
}

TEST(ChatEntry, TimeSeparatorsAreTwoDigitsColonTwoDigits) {
    EXPECT_TRUE(is_time_separator("09:41"));
    EXPECT_TRUE(is_time_separator("23:59"));
    EXPECT_FALSE(is_time_separator("昨天 09:41"));
    EXPECT_FALSE(is_time_separator("9:41"));
    EXPECT_FALSE(is_time_separator("09:41:00"));
    EXPECT_FALSE(is_time_separator("0941"));
}

TEST(MenuOffsets, FirstApplyingKeyWinsAndTextMessagesUseTheDefault) {
    struct Case {
        const char* text;
        const char* class_name;
        const char* key;
        long dy;
    };
    const Case cases[] = {
        {"看看这个视频号", kTextMessageClass, "DEFAULT", 130},
        {"[文件] 报价单.pdf", kTextMessageClass, "DEFAULT", 130},
        {"[视频号] 直播回放 视频", "mmui::ChatChannelItemView", "视频号", 45},
        {"[文件] 图片合集.zip", "mmui::ChatFileItemView", "文件", 150},
        {"[图片]", "mmui::ChatImageItemView", "图片", 125},
        {"[链接] 新闻", "mmui::ChatLinkItemView", "[链接]", 20},
        {"[动画表情]", "mmui::ChatEmojiItemView", "动画表情", 55},
        {"[卡片]", "mmui::ChatCardItemView", "DEFAULT", 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto offset = choose_menu_offset(c.text, c.class_name, [] { return false; });
        ASSERT_TRUE(offset);
        EXPECT_EQ(offset->key, c.key);
        EXPECT_EQ(offset->dx, 20);
        EXPECT_EQ(offset->dy, c.dy);
    }
}

TEST(MenuOffsets, AStopRequestEndsTheChoiceWithNothing) {
    int asked = 0;
    const auto offset = choose_menu_offset("[图片]", "mmui::ChatImageItemView", [&] { return ++asked == 3; });
    EXPECT_FALSE(offset);
    EXPECT_EQ(asked, 3);
}

TEST(SyncBatches, SplitsKeepingEmptyNamesAndCutsIntoBatches) {
    const auto targets = split_sync_targets("群A|群B|群C|群D");
    const auto batches = make_batches(targets, 3);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0], (std::vector<std::string>{"群A", "群B", "群C"}));
    EXPECT_EQ(batches[1], (std::vector<std::string>{"群D"}));

    EXPECT_EQ(make_batches(split_sync_targets(""), 3), (std::vector<std::vector<std::string>>{{""}}));
    EXPECT_EQ(split_sync_targets(" 群A||群B "), (std::vector<std::string>{" 群A", "", "群B "}));
    // A batch size of 0 must not loop for ever.
    EXPECT_EQ(make_batches(targets, 0).size(), 4u);
    EXPECT_EQ(quoted_list({"群A", "群B"}), "['群A', '群B']");
    EXPECT_EQ(quoted_list({}), "[]");
}

TEST(TemplateAnswer, MarkersInOrderOfPrecedence) {
    using Kind = TemplateAction::Kind;
    struct Case {
        const char* answer;
        Kind kind;
        const char* value;
    };
    const Case cases[] = {
        {"加群|VIP群|二群", Kind::InviteIntoGroup, "二群"},
        {"回复|你好回复|", Kind::SendText, "你好"},
        {"回复|您好，请问有什么可以帮您？", Kind::SendText, "您好，请问有什么可以帮您？"},
        {"附件|D:\\资料\\介绍.pdf", Kind::SendFile, "D:\\资料\\介绍.pdf"},
        {"回复|看附件|a.pdf", Kind::SendFile, "a.pdf"},
        {"谢谢", Kind::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const TemplateAction a = parse_template_answer(c.answer);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.value, c.value);
    }
}

TEST(MemberGrid, AddMemberCellFollowsTheLastMember) {
    struct Case {
        long n;
        std::optional<platform::Point> at;
    };
    const Case cases[] = {
        {2, std::nullopt},           {3, platform::Point{680, 205}},  {4, platform::Point{515, 205}},
        {7, platform::Point{680, 265}}, {8, platform::Point{515, 265}}, {15, platform::Point{680, 385}},
        {16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(add_member_cell(c.n), c.at);
    }
}

}  // namespace
}  // namespace korvane::chat
