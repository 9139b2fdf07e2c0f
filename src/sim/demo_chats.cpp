#include "sim/demo_chats.h"

namespace korvane::sim {

namespace {
SimChat chat_with(const std::string& name, const std::vector<std::string>& read,
                  const std::vector<std::string>& unread, const std::string& time) {
    SimChat c;
    c.name = name;
    c.time = time;
    c.history.push_back(SimMessage::time("09:30"));
    for (const auto& t : read) c.history.push_back(SimMessage::text_from(t));
    for (const auto& t : unread) c.history.push_back(SimMessage::text_from(t));
    c.unread = static_cast<int>(unread.size());
    return c;
}
}  // namespace

void add_demo_chats(ChatClient& client, int n) {
    for (const char* friend_name : {"陈一", "林二"}) client.add_contact(friend_name);
    if (n == 0) {
        client.add_chat(chat_with("张三", {"早上好"}, {"你好，请问怎么购买？"}, "10:02"));
        client.add_chat(chat_with("李四", {}, {"麻烦发我一份产品资料"}, "09:58"));
        client.add_chat(chat_with("王五", {"上次聊得很愉快"}, {"我想进群交流"}, "09:45"));
        SimChat news = chat_with("科技日报", {}, {"今日要闻", "你好，读者"}, "08:00");
        news.account_kind = "公众号";
        client.add_chat(news);
        SimChat group = chat_with("客户交流群", {"欢迎新朋友"}, {}, "昨天");
        group.group = true;
        group.members = {"陈一", "林二", "周三", "吴四"};
        group.invite_needs_confirm = true;
        client.add_chat(group);
        client.add_chat(chat_with("赵六", {"好的，谢谢"}, {}, "昨天"));
        return;
    }
    SimChat boss = chat_with("孙八", {"收到"}, {"在吗", "价格是多少？"}, "10:10");
    boss.pinned = true;
    client.add_chat(boss);
    client.add_chat(chat_with("钱七", {}, {"周末有空吗"}, "09:20"));
    client.set_pinned_folded(true);
}

}  // namespace korvane::sim
