#include "utils/moments/moments_text.h"

#include <gtest/gtest.h>

#include "utils/core/console.h"

namespace korvane::moments {
namespace {

const platform::LocalTime kMarch8{2024, 3, 8, 10, 0, 0, 0, 5};

TEST(TextReplacement, PairsApplyInOrderUntrimmed) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"我在公园", "公园|花园", "我在花园"},
        {"猫", "猫|狗,狗|鸟", "鸟"},
        {"a c", "a|b, c|d", "bd"},
        {"ac", "a|b, c|d", "bc"},
        {"x", " , ,x|y|z", "y"},
        {"ab", "|-", "-a-b-"},
        {"same", "", "same"},
    };
    for (const auto& [text, setting, result] : cases) EXPECT_EQ(apply_text_replacement(text, setting), result) << setting;
    EXPECT_THROW(apply_text_replacement("x", "a|b,oops"), TextReplaceError);
}

TEST(AlbumPost, WorkedExamplesAndCuts) {
    struct Case {
        const char* name;
        const char* content;
        const char* date_time;
        long long images;
    };
    const Case cases[] = {
        {"小王今天去公园散步包含3张图片2023年12月5日 08:30", "今天去花园散步", "2023年12月5日 08:30", 3},
        {"小王公园午饭很好吃包含1张图片12:05", "公园午饭很好吃", "2024年03月08日 12:05", 1},
        {"\u202e小王\u200b周末包含2张图片包含5张图片2023年1月2日 09:00\u202c ", "周末", "2023年1月2日 09:00", 2},
        {"小王年月日都在正文里12:05", "年月日都在正文里12:", "05", 0},  // cut at the last 年 all the same
        {"小王看电影昨天3小时前", "看电影昨", "2024年03月08日 天3小时前", 0},
        {"小王看电影3小时前12:05", "看电影", "2024年03月08日 12:05", 0},
        {"小王", "", "2024年03月08日 小王", 0},
    };
    for (const auto& c : cases) {
        const AlbumPost p = parse_circle_Name(c.name, "小王", "公园|花园", kMarch8);
        EXPECT_EQ(p.content, c.content) << c.name;
        EXPECT_EQ(p.date_time, c.date_time) << c.name;
        EXPECT_EQ(p.image_count, c.images) << c.name;
    }
}

TEST(TimelinePost, WorkedExamplesAndTimeOrder) {
    struct Case {
        const char* name;
        const char* author;
        const char* text;
        long long images;
        const char* time;
    };
    const Case cases[] = {
        {"小王周末爬山了包含2张图片3小时前", "小王", "周末爬山了", 2, "2024年03月08日 07:00"},
        {"小王新年快乐昨天", "小王", "新年快乐", 0, "2024年03月07日 10:00"},
        {"小王说2天前的事5分钟前", "小王", "说的事", 0, "2024年03月08日 09:55"},
        {"小王1小时前说过5分钟前", "小王", "说过", 0, "2024年03月08日 09:00"},
        {"小王夸小王真棒", "小王", "夸真棒", 0, ""},
        {"无名氏的动态10天前", "", "无名氏的动态", 0, "2024年02月27日 10:00"},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        const TimelinePost p = extract_info(c.name, c.author, kMarch8, "");
        EXPECT_EQ(p.from, c.author);
        EXPECT_EQ(p.text, c.text) << c.name;
        EXPECT_EQ(p.image_count, c.images) << c.name;
        EXPECT_EQ(p.now_time, c.time) << c.name;
        EXPECT_EQ(console.lines(), std::vector<std::string>{std::string("✅ 替换内容后的朋友圈内容：") + c.name});
    }
    EXPECT_THROW(extract_info("小王99999999999999天前", "小王", kMarch8, ""), std::runtime_error);
}

TEST(PublishingTransforms, ZeroWidthSpacesAndImageNames) {
    std::vector<int> draws{3, 2, 5, 2};
    std::size_t i = 0;
    std::vector<std::pair<int, int>> ranges;
    const RandomInt scripted = [&](int lo, int hi) {
        ranges.emplace_back(lo, hi);
        return draws[i++ % draws.size()];
    };
    EXPECT_EQ(insert_zero_width_spaces("今天天气真好我们去公园吧", 6, scripted),
              "今天天\u200b气真\u200b好我们去公\u200b园吧");
    EXPECT_EQ(ranges.front(), std::make_pair(2, 6));
    for (const char* short_text : {"", "a", "ab"}) {
        EXPECT_EQ(insert_zero_width_spaces(short_text, 6, [](int lo, int) { return lo; }), short_text);
    }
    EXPECT_EQ(insert_zero_width_spaces("abc", 6, [](int lo, int) { return lo; }), "ab\u200bc");
    EXPECT_EQ(insert_zero_width_spaces("abc", 6, [](int, int) { return 3; }), "abc");
    const RandomInt real = default_random();
    for (int n = 0; n < 200; ++n) {
        const int v = real(2, 6);
        ASSERT_TRUE(v >= 2 && v <= 6);
    }

    EXPECT_EQ(format_img_path_string("D:\\work\\dl\\a.jpg,D:\\work\\dl\\b.jpg"), "\"b.jpg\" \"a.jpg\"");
    EXPECT_EQ(format_img_path_string(" /home/x/c.png "), "\"c.png\"");
    EXPECT_EQ(format_img_path_string(""), "");
}

}  // namespace
}  // namespace korvane::moments
