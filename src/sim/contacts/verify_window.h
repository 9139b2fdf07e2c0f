#pragma once
// The window "通过朋友验证" that "前往验证" opens: a top-level window of the client's process
// with the remark field, "确定" (the person becomes a contact) and "取消".

#include <cstddef>

#include "sim/contacts/contacts_shell.h"

namespace korvane::sim {

class VerifyWindow {
public:
    explicit VerifyWindow(ContactsShell& page) : page_(page) {}

    void open(std::size_t request);
    void close();

private:
    ContactsShell& page_;
    MemoryNodePtr window_;
};

}  // namespace korvane::sim
