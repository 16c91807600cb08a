#pragma once
// What every window of the program works with, handed to each window in one piece instead
// of long constructor lists and globals: the session object, the local database, the
// block list, the skin values of the moment and the navigator that opens the other
// windows. The program has one; a test builds one per simulated user.

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui/navigator.h"
#include "update/packaged_update.h"
#include "update/update_state.h"

namespace kemo {

class BlockList;
class CppSQLite3DB;
class IClient;
class MarketService;
struct DeploymentSettings;
class WindowTimers;

// The skin of the moment, which every dialog receives from its opener.
struct SkinValues {
    int number = 0;            // the skin package in use (0: the built-in one)
    std::uint32_t colour = 0;  // the background colour of the main window's "bg"
    QString background_image;  // "bg%d.png" of the skin, or empty
};

class WindowContext {
  public:
    // `data_folder`: where the program keeps its files (the restart marker among them).
    WindowContext(IClient& client, CppSQLite3DB& db, BlockList& blocks,
                  const DeploymentSettings& deployment, std::filesystem::path data_folder)
        : client(client),
          db(db),
          blocks(blocks),
          deployment(deployment),
          data_folder(std::move(data_folder)),
          navigator(*this) {}
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    IClient& client;
    CppSQLite3DB& db;  // the UI thread's connection
    BlockList& blocks;
    const DeploymentSettings& deployment;  // web back end, tool commands and pages
    const std::filesystem::path data_folder;
    Navigator navigator;
    SkinValues skin;
    // Makes the numbered timers of a new window; empty: timers on the event loop. A test
    // puts timers here that it fires itself.
    std::function<std::unique_ptr<WindowTimers>()> make_timers;
    // The self-update as the update thread reports it (the program puts its own here).
    std::shared_ptr<UpdateState> update = std::make_shared<UpdateState>();
    // Set when the package manager owns the program: updates are only named.
    std::shared_ptr<PackagedUpdate> packaged_update;
    // The market view's counts (the program puts its own here); none: the market window
    // shows that there is no data yet.
    MarketService* market = nullptr;
};

}  // namespace kemo
