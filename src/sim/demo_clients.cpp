#include "sim/demo_clients.h"

#include "sim/scenario.h"

namespace korvane::sim {

using namespace scenario;

Account demo_account(int n) {
    Account a = n == 0   ? account("小柯助手", "wxid_korvane_demo1")
                : n == 1 ? account("运营小号", "wxid_korvane_demo2")
                         : account("演示账号" + std::to_string(n + 1), "wxid_korvane_demo" + std::to_string(n + 1));
    a.contacts.push_back(contact("陈一", "wxid_chen_yi"));
    a.contacts.push_back(contact("林二", "wxid_lin_er"));
    // Friends' Moments for 自动点赞, and tags for the visibility of timed posts.
    a.tags = {"客户", "代理商", "朋友", "家人"};
    a.timeline.push_back(post("陈一", "今天去公园散步，天气真好", {"park1.jpg", "park2.jpg"}, "10分钟前"));
    a.timeline.push_back(post("林二", "新店开业，欢迎大家光临", {}, "1小时前"));
    MomentsPost lunch = post("周三", "午饭很好吃", {"lunch.jpg"}, "2小时前");
    lunch.comments = {"陈一: 看起来不错", "林二: 在哪家？"};
    a.timeline.push_back(lunch);
    MomentsPost ad = post("广告", "限时优惠，点击了解", {"ad.mp4"}, "");
    ad.ad = true;
    a.timeline.push_back(ad);
    a.timeline.push_back(post("吴四", "读完了一本好书，推荐给大家", {}, "昨天"));
    a.timeline.push_back(post("陈一", "周末爬山，风景很美", {"hill.jpg"}, "2天前"));
    a.albums = demo_albums(n);
    if (n == 0) {
        a.friend_requests.push_back(friend_request("周杰", "你好，我是做代理的周杰"));
        a.friend_requests.push_back(friend_request("吴敏", "在朋友圈看到你的产品"));
        // Enough friends for the contact export to page through the list, and tags to export.
        const char* const surnames[] = {"周", "吴", "郑", "冯", "蒋", "沈", "韩", "杨"};
        for (int i = 0; i < 24; ++i) {
            SimContact c = contact(std::string(surnames[i % 8]) + "客户" + std::to_string(i + 1),
                                   "wxid_demo_" + std::to_string(i + 1), "上海");
            c.remark = i % 3 == 0 ? "老客户" : "";
            c.tags = {i % 2 ? "VIP" : "潜在客户"};
            c.source = "通过搜索微信号添加";
            c.groups = {"客户交流群"};
            a.contacts.push_back(c);
        }
        a.tags.push_back("VIP");
        a.tags.push_back("潜在客户");
        a.chats.push_back(person("张三", {"你好，请问怎么购买？"}, {"早上好"}, "10:02"));
        a.chats.push_back(person("李四", {"麻烦发我一份产品资料"}, {}, "09:58"));
        a.chats.push_back(person("王五", {"我想进群交流"}, {"上次聊得很愉快"}, "09:45"));
        SimChat news = official("科技日报", "公众号", {"今日要闻", "你好，读者"});
        news.time = "08:00";
        a.chats.push_back(news);
        SimChat club = group("客户交流群", {"陈一", "林二", "周三", "吴四"}, true, {"欢迎新朋友"});
        club.time = "昨天";
        a.chats.push_back(club);
        a.chats.push_back(person("赵六", {}, {"好的，谢谢"}, "昨天"));
        return a;
    }
    a.friend_requests.push_back(friend_request("郑华", "想咨询一下价格"));
    SimChat boss = person("孙八", {"在吗", "价格是多少？"}, {"收到"}, "10:10");
    boss.pinned = true;
    a.chats.push_back(boss);
    a.chats.push_back(person("钱七", {"周末有空吗"}, {}, "09:20"));
    return a;
}

bool demo_pins_folded(int n) { return n > 0; }

namespace {

// An album post with pictures named after the friend and the post ("赵六_3_1.png").
MomentsPost album_post(const std::string& owner, int index, const std::string& text, int pictures,
                       const std::string& date) {
    std::vector<std::string> names;
    for (int i = 1; i <= pictures; ++i)
        names.push_back(owner + "_" + std::to_string(index) + "_" + std::to_string(i) + ".png");
    return post(owner, text, names, date);
}

}  // namespace

std::vector<FriendAlbum> demo_albums(int n) {
    const std::string first = n == 0 ? "赵六" : "钱七";
    const std::string second = n == 0 ? "张三" : "孙八";
    const char* const texts[] = {"周末去海边看日出", "新开的咖啡店味道不错", "今天跑完了十公里", "家里的猫又长胖了",
                                 "读书会的第一次聚会", "春天的第一束花",       "公司年会圆满结束", "雪后的公园很安静"};
    std::vector<MomentsPost> posts;
    for (int i = 0; i < 8; ++i)
        posts.push_back(album_post(first, i + 1, texts[i], 1 + i % 4,
                                   "2024年" + std::to_string(3 - i / 4) + "月" + std::to_string(20 - 2 * i) + "日 18:05"));
    return {album(first, posts), album(second, {album_post(second, 1, "新品到货，欢迎咨询", 4, "2024年3月1日 09:30"),
                                                album_post(second, 2, "感谢老客户的支持", 2, "2024年2月25日 20:15")})};
}

}  // namespace korvane::sim
