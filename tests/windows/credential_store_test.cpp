#include <gtest/gtest.h>

#include "platform/windows/windows_credential_store.h"

namespace korvane::platform::windows {
namespace {

TEST(WindowsCredentialStore, WritesReadsReplacesAndDeletes) {
    auto store = make_windows_credential_store();
    const std::string name = "korvane_test/wordpress_password";
    store->remove(name);
    EXPECT_EQ(store->read(name), std::nullopt);

    const std::string secrets[] = {"s3cr€t 密码 \U0001F511", "", std::string(2560, 'k')};
    for (const std::string& secret : secrets) {
        store->write(name, secret);
        EXPECT_EQ(store->read(name), secret) << secret.size();
    }
    EXPECT_TRUE(store->remove(name));
    EXPECT_EQ(store->read(name), std::nullopt);
    EXPECT_FALSE(store->remove(name));
}

TEST(WindowsCredentialStore, SecretsAreKeptApartByName) {
    auto store = make_windows_credential_store();
    store->write("korvane_test/a", "first");
    store->write("korvane_test/b", "second");
    EXPECT_EQ(store->read("korvane_test/a"), "first");
    EXPECT_EQ(store->read("korvane_test/b"), "second");
    store->remove("korvane_test/a");
    store->remove("korvane_test/b");
}

TEST(WindowsCredentialStore, TooLongASecretIsRefusedAndNothingStored) {
    auto store = make_windows_credential_store();
    EXPECT_THROW(store->write("korvane_test/long", std::string(2561, 'x')), CredentialStoreError);
    EXPECT_EQ(store->read("korvane_test/long"), std::nullopt);
}

}  // namespace
}  // namespace korvane::platform::windows
