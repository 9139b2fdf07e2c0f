#pragma once
// The simulated client's data as plain values, no UI nodes: chats and their messages,
// contacts, friend requests, tags, Moments posts, and a record of what the automation did.
// Surfaces render from it and change it as the client would; tests set it up and assert on it.

#include <optional>
#include <string>
#include <vector>

namespace korvane::sim {

enum class MessageKind { Text, File, Image, TimeSeparator };

struct SimMessage {
    MessageKind kind = MessageKind::Text;
    std::string text;             // the text, the file name, or the time of a separator
    bool outgoing = false;        // sent from this client
    double receiving_until = -1;  // a file still arriving until this steady clock time

    static SimMessage text_from(const std::string& t) { return {MessageKind::Text, t}; }
    static SimMessage file(const std::string& name) { return {MessageKind::File, name}; }
    static SimMessage image() { return {MessageKind::Image, ""}; }
    static SimMessage time(const std::string& t) { return {MessageKind::TimeSeparator, t}; }

    // The item's Name in the message list at the given clock time.
    std::string item_name(double now) const;
    // The item's short form in the chat list.
    std::string preview() const;
    // Height of the item in the message list, in pixels.
    long height() const;
    // The item's ClassName.
    const char* class_name() const;
};

struct SimChat {
    std::string name;
    bool group = false;
    bool pinned = false;
    std::string account_kind;  // "公众号" or "服务号" for those accounts
    std::string time = "12:30";
    int unread = 0;
    std::vector<SimMessage> history;  // oldest first
    // Groups.
    std::vector<std::string> members;
    bool invite_needs_confirm = false;  // adding someone sends an invitation instead
    std::vector<std::string> invited;   // persons an invitation went to

    // Name of the chat-list entry, as 「已置顶 张三 3条未读 你好 12:30」.
    std::string entry_name() const;
    // What the automation sent into this chat, oldest first.
    std::vector<SimMessage> sent() const;
};

// A friend of the account, as the contacts page and the profile pane show it.
struct SimContact {
    std::string name;  // display name (the remark when one is set)
    std::string nickname;
    std::string wechat_id;
    std::string remark;
    std::string region;
    std::vector<std::string> tags;
    std::string description;
    std::string source;
    std::string permission;           // the friend permission line
    std::vector<std::string> groups;  // groups in common
    bool deleted = false;             // an account that was deleted ("删除")
};

// A person waiting in "新的朋友".
struct FriendRequest {
    std::string name;
    std::string message;
    bool accepted = false;
};

// One Moments post, on the timeline or in a friend's album.
struct MomentsPost {
    std::string author;
    std::string text;
    // Picture files (or labels) in their order; the picture viewer's save dialog proposes
    // each as the file name.
    std::vector<std::string> pictures;
    // As the client shows it: relative on the timeline ("1小时前"), in an album a date
    // ("2023年12月5日 08:30") or a clock time for today's posts ("08:30").
    std::string time = "1小时前";
    bool liked = false;
    std::vector<std::string> comments;  // shown in a comment cell below the post
    bool ad = false;                    // an advertisement: a video cell of its own kind
    long height = 0;                    // pixels the post's cell takes; 0: from its content
    std::vector<std::size_t> dead_pictures;  // pictures whose viewer never opens
};

struct FriendAlbum {
    std::string owner;
    std::vector<MomentsPost> posts;  // newest first
};

// What the automation did that is not a message in a chat (sent texts and files are the
// outgoing messages of the chats; invitations are each group's `invited`).
struct Record {
    struct Filed {
        std::string person;
        std::string remark;
        std::vector<std::string> tags;
        std::string description;
    };
    struct Published {
        std::string text;
        std::vector<std::string> pictures;
        std::string visibility = "公开";  // "公开", "私密", "谁可以看" or "不给谁看"
        std::vector<std::string> visibility_names;  // the tags it applies to
    };
    std::vector<std::string> accepted_requests;  // names, in order
    std::vector<Filed> filed;                    // remark, tags and description set
    std::vector<std::string> likes;              // "author: text" of each liked post
    std::vector<Published> published;
    std::vector<std::string> saved_pictures;     // paths the picture viewer's save dialog wrote
    std::vector<std::string> removed_contacts;   // deleted accounts removed with "删除"
};

struct Account {
    std::string nickname;
    std::string wechat_id;

    std::vector<SimChat> chats;  // in the order of the chat list (pinned ones shown first)
    std::vector<SimContact> contacts;
    std::vector<FriendRequest> friend_requests;
    std::vector<std::string> tags;
    std::vector<MomentsPost> timeline;   // the Moments page, newest first
    std::vector<MomentsPost> own_posts;  // published by this account, newest first
    std::vector<FriendAlbum> albums;
    // The folder the client's file dialog shows when it opens (it remembers the last one).
    std::string file_dialog_folder;
    // How long a published post takes to upload; none: the client's reaction.
    std::optional<double> upload_seconds;
    Record record;

    std::optional<std::size_t> chat_index(const std::string& name) const;
    SimChat* chat(const std::string& name);
    SimContact* contact(const std::string& name);
    const FriendAlbum* album(const std::string& owner) const;
    // Chats first, then contacts that have no chat.
    std::vector<std::string> known_names() const;
    // A person (not a group or an official account) this account can add to a group.
    bool is_contact(const std::string& name) const;
};

}  // namespace korvane::sim
