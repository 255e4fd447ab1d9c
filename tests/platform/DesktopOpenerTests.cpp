#include "devicemap/ScopedEnvironmentVariable.h"
#include "platform/DesktopOpener.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A desktop of its own whose default browser is a script that writes down what it was given.
// The environment is set before this process first asks GIO anything.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("ostrel-opener-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data/applications");
        fs::create_directories(folder_ / "config");
        const auto browser = folder_ / "browser";
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (folder_ / "seen.tmp").string() << "' && mv '"
                               << (folder_ / "seen.tmp").string() << "' '" << (folder_ / "seen").string() << "'\n";
        fs::permissions(browser, fs::perms::owner_all);
        std::ofstream(folder_ / "data/applications/ostrel-test-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" << browser.string()
            << " %u\nMimeType=x-scheme-handler/https;inode/directory;\n";
        std::ofstream(folder_ / "config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/https=ostrel-test-browser.desktop\n"
               "inode/directory=ostrel-test-browser.desktop\n";
        const auto set = [this](const char* name, std::optional<std::string> value) {
            environment_.push_back(std::make_unique<testsupport::ScopedEnvironmentVariable>(name, value));
        };
        set("XDG_DATA_HOME", (folder_ / "data").string());
        set("XDG_DATA_DIRS", (folder_ / "data").string());
        set("XDG_CONFIG_HOME", (folder_ / "config").string());
        set("XDG_CONFIG_DIRS", (folder_ / "config").string());
        set("XDG_CURRENT_DESKTOP", std::nullopt);
    }
    void TearDown() override
    {
        environment_.clear();
        fs::remove_all(folder_);
    }

    bool waitFor(const fs::path& path)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(path)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    fs::path folder_;
    // The tests after these find the environment they started with.
    std::vector<std::unique_ptr<testsupport::ScopedEnvironmentVariable>> environment_;
};

TEST_F(DesktopOpenerTest, TheAddressReachesTheBrowserAsOneArgumentThatNoShellReads)
{
    // What a hostile feed could put in an address: quotes, command substitution, a second command.
    const auto marker = folder_ / "ran";
    const std::string address =
        "https://example.invalid/a\"$(touch " + marker.string() + ")\"b';touch " + marker.string() + ";'c";

    const auto result = DesktopOpener::openURI(address);

    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_TRUE(waitFor(folder_ / "seen"));
    EXPECT_EQ(contentsOf(folder_ / "seen"), address);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(DesktopOpenerTest, AnAddressNothingOpensIsReportedWithGIOsWords)
{
    const auto result = DesktopOpener::openURI("ostrel-nothing-opens-this:thing");

    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.error.empty());
}

// A session bus of the test's own with a file manager on it that writes down what it was asked
// to show. It answers on a thread of its own while the caller waits for the reply.
class FakeFileManager {
public:
    FakeFileManager()
    {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        std::promise<void> ready;
        auto registered = ready.get_future();
        thread_ = std::thread([this, &ready] { serve(ready); });
        registered.wait();
    }
    ~FakeFileManager()
    {
        g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }
    std::vector<std::string> shown()
    {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    void serve(std::promise<void>& ready)
    {
        g_main_context_push_thread_default(context_);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus_),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
            "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
            "</method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable table{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer self) {
                GVariantIter* uris = nullptr;
                const gchar* startup = nullptr;
                g_variant_get(parameters, "(as&s)", &uris, &startup);
                const gchar* uri = nullptr;
                auto* manager = static_cast<FakeFileManager*>(self);
                while (g_variant_iter_next(uris, "&s", &uri)) {
                    std::lock_guard lock(manager->mutex_);
                    manager->shown_.push_back(uri);
                }
                g_variant_iter_free(uris);
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &table,
                                          this, nullptr, nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
        if (owned != nullptr)
            g_variant_unref(owned);
        ready.set_value();
        g_main_loop_run(loop_);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        g_main_context_pop_thread_default(context_);
    }

    GTestDBus* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> shown_;
};

TEST_F(DesktopOpenerTest, RevealAsksTheFileManagerToShowTheItemByItsAddress)
{
    // A quote and a space in the name reach the file manager escaped inside the address.
    const auto item = folder_ / "Native Presets" / "it's \"here\".pcm91native";
    fs::create_directories(item.parent_path());
    std::ofstream(item) << "{}";
    FakeFileManager manager;

    const auto result = DesktopOpener::revealInFolder(item);

    ASSERT_TRUE(result.opened) << result.error;
    const auto shown = manager.shown();
    ASSERT_EQ(shown.size(), 1u);
    GFile* file = g_file_new_for_uri(shown[0].c_str());
    char* path = g_file_get_path(file);
    EXPECT_EQ(std::string(path), item.string());
    g_free(path);
    g_object_unref(file);
}

TEST_F(DesktopOpenerTest, RevealWithoutAFileManagerServiceOpensTheFolder)
{
    GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE); // a bus on which nothing answers
    g_test_dbus_up(bus);
    const auto folder = folder_ / "PCM Backups";
    fs::create_directories(folder);

    const auto result = DesktopOpener::revealInFolder(folder);

    g_test_dbus_down(bus);
    g_object_unref(bus);
    ASSERT_TRUE(result.opened) << result.error;
    ASSERT_TRUE(waitFor(folder_ / "seen"));
    // The handler may be given the address or, for a local folder, its path.
    GFile* opened = g_file_new_for_commandline_arg(contentsOf(folder_ / "seen").c_str());
    char* path = g_file_get_path(opened);
    ASSERT_NE(path, nullptr) << contentsOf(folder_ / "seen");
    EXPECT_EQ(std::string(path), folder.string());
    g_free(path);
    g_object_unref(opened);
}

TEST_F(DesktopOpenerTest, TrashKeepsTheItemInTheUsersTrashInsteadOfDeletingIt)
{
    const auto bundle = folder_ / "Ostrel 91.vst3";
    fs::create_directories(bundle / "Contents");
    std::ofstream(bundle / "Contents" / "marker") << "old";

    const auto result = DesktopOpener::moveToTrash(bundle);

    ASSERT_TRUE(result.opened) << result.error;
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_EQ(contentsOf(folder_ / "data" / "Trash" / "files" / "Ostrel 91.vst3" / "Contents" / "marker"), "old");
    EXPECT_FALSE(DesktopOpener::moveToTrash(bundle).opened);
}

} // namespace
} // namespace ostrel
