// The desktop window's two busiest paths, through the real main window and controller (offscreen
// unless QT_QPA_PLATFORM says otherwise):
//  * showing a cached remote listing of 100,000 entries: the controller's refresh -> cache file ->
//    parser -> rows -> sort -> Qt model -> column sizing, path box, count panel -> painted pane;
//  * logging lines to the shown console, with an empty store and with one that already holds many
//    lines (a line must only cost itself, never a pass over the store).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/GuiUserInterface.h"
#include "gui/MainWindow.h"
#include "gui/PaneItemModel.h"
#include "listing/Parser.h"
#include "qt/QtEventLoop.h"
#include "session/MainForm.h"
#include "support/FakeFtpServer.h"
#include "support/ListingSamples.h"
#include "ui/ListingCache.h"
#include "ui/RemotePane.h"

namespace {

using namespace quillon;

constexpr int kListingEntries = 100000;

// The main window as the program builds it, over a throw-away data directory.
struct ShownWindow {
    QTemporaryDir data;
    QtEventLoop loop;
    Settings settings;
    GuiUserInterface ui;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, data.path().toStdString() + "/"};
    MainWindow window{main, ui, settings, nullptr};
    quillon::test::FakeFtpServer server;

    ShownWindow() {
        main.Start();
        window.resize(1000, 700);
        window.show();
        QApplication::processEvents();
    }

    // Logs in to a scripted server on loopback that starts the session in path and lists it once:
    // the listing fills the cache.
    bool ListFromServer(const std::string& path, const std::vector<std::string>& lines) {
        using namespace quillon::test::script;
        std::string listing;
        for (const auto& line : lines) listing += line + "\r\n";
        const std::uint16_t data = server.OpenDataListener();
        server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                    ExpectThenSend("SYST", "215 UNIX\r\n"),
                    ExpectThenSend("REST 100", "500 no\r\n"),
                    ExpectThenSend("PWD", "257 \"" + path + "\"\r\n"),
                    ExpectThenSend("TYPE A", "200 ok\r\n"),
                    ExpectThenSend("PASV", quillon::test::PasvReply(data)), AcceptData(),
                    ExpectThenSend("LIST", "150 here\r\n"), SendData(listing), CloseData(),
                    Send("226 done\r\n"), Expect("QUIT")});
        settings.usePasv = true;
        main.ServerTextEdited("127.0.0.1:" + std::to_string(server.port()));
        main.btnConnectClick();
        for (int waited = 0; main.State != ssIdle && waited < 30000; waited += 10)
            loop.RunUntil([this] { return main.State == ssIdle; }, 10);
        return main.State == ssIdle && main.Panes().ListingCache.Contains(path);
    }

    // Going back to the directory: the controller's refresh finds it in the cache.
    void ShowFromCache() {
        main.RefreshRemote();
        // Runs the view's delayed layout and the posted repaint, as the event loop would.
        QApplication::processEvents();
    }
};

const std::vector<std::string>& BigListing() {
    static const std::vector<std::string> lines = bench::UnixListing(kListingEntries);
    return lines;
}

// Cache file to a laid-out, painted pane in the main window.
void BM_RemoteListingFromCache(benchmark::State& state) {
    ShownWindow shown;
    const std::string path = "/pub/big/";
    if (!shown.ListFromServer(path, BigListing())) {
        state.SkipWithError("the listing was not cached");
        return;
    }
    for (auto _ : state) {
        shown.ShowFromCache();
        // A grab paints the whole pane now, whatever the platform decided about exposure.
        QPixmap picture = shown.window.RemotePane()->grab();
        benchmark::DoNotOptimize(picture);
    }
    // Every entry plus the parent row, shown from the cache (no server was ever asked), and the
    // session back to idle as after a real refresh.
    if (shown.window.RemoteModel().rowCount() != kListingEntries + 1 ||
        shown.main.Engine().Listing.size() != static_cast<std::size_t>(kListingEntries) ||
        shown.main.State != ssIdle) {
        state.SkipWithError("the pane does not show the whole listing");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kListingEntries);
}
BENCHMARK(BM_RemoteListingFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same minus the widgets: how much of the total is the core's part.
void BM_RemoteRowsFromCache(benchmark::State& state) {
    TListingCache cache;
    TListingParser parser;
    TQuillListView list;
    list.AutoSort = true;
    list.Columns = {"文件名", "大小", "日期", "属性"};
    TRemotePane pane(list, cache, parser);
    const TRemoteRowRules rules;
    const std::string path = "/pub/big/";
    pane.BeginListing(path, true);
    for (const auto& line : BigListing()) pane.AddListingLine(ftpstUNIX, line, rules);
    std::string directory = path;
    pane.FinishListing(directory, false, true);
    std::vector<std::string> listing;
    for (auto _ : state) {
        if (!pane.ShowFromCache(path, ftpstUNIX, rules, listing)) {
            state.SkipWithError("the cached listing could not be read");
            return;
        }
        directory = path;
        pane.FinishListing(directory, false, true);
    }
    if (list.Count() != kListingEntries + 1) {
        state.SkipWithError("the list does not hold the whole listing");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kListingEntries);
}
BENCHMARK(BM_RemoteRowsFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// Log lines as a session writes them: commands, replies, status texts in Chinese, and now and
// then a line long enough to wrap in the console's width.
std::vector<std::string> LogLines(int count) {
    const std::string samples[] = {
        "PASV",
        "227 Entering Passive Mode (127,0,0,1,117,48).",
        "RETR file_000123.tar.gz",
        "150 Opening BINARY mode data connection for file_000123.tar.gz (1048576 bytes).",
        "226 Transfer complete.",
        "已接收 1,048,576 字节, 用时 0.52 秒 (1,969.23 KB/秒)",
        "正在连接到 127.0.0.1 -> IP=127.0.0.1 PORT=2121",
        "250-This reply is long on purpose: servers send banners and feature lists that do not "
        "fit the console's width, so the line wraps onto a second and a third row and the "
        "wrapper has real work to do for it.",
    };
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string line = samples[i % 8];
        line += " #";
        line += std::to_string(i);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The log window of the main window: each line goes the way the session logs it (controller ->
// store -> user interface -> console).
struct ShownConsole : ShownWindow {
    explicit ShownConsole(int maxRecords) { main.Console().SetMaxRecords(maxRecords); }

    void Append(const std::string& text, std::size_t i) {
        main.LogLine(text, static_cast<int>(i % 4));
    }

    void Refill(const std::vector<std::string>& lines, std::size_t count) {
        window.ClearLogView();
        for (std::size_t i = 0; i < count; ++i) Append(lines[i % lines.size()], i);
        QApplication::processEvents();
    }
};

constexpr int kAppendedLines = 10000;

// Arguments: lines already in the store, lines appended between two passes of the event loop (1:
// every line is painted on its own, the worst case of a log that trickles in).
void BM_ConsoleAppend(benchmark::State& state) {
    const auto prefill = static_cast<std::size_t>(state.range(0));
    const auto linesPerPass = static_cast<std::size_t>(state.range(1));
    static const std::vector<std::string> lines = LogLines(kAppendedLines);
    // Room for the prefill and every appended line: nothing is trimmed, the store only grows.
    ShownConsole console(32768);
    for (auto _ : state) {
        state.PauseTiming();
        console.Refill(lines, prefill);
        state.ResumeTiming();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            console.Append(lines[i], i);
            if ((i + 1) % linesPerPass == 0) QApplication::processEvents();
        }
        QApplication::processEvents();
    }
    if (console.main.Console().LineCount() != prefill + lines.size() ||
        console.main.Console().ScrollPos() != console.main.Console().TotalRows()) {
        state.SkipWithError("the console did not keep every line or stopped following");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kAppendedLines);
    state.counters["per_line"] =
        benchmark::Counter(kAppendedLines, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConsoleAppend)
    ->ArgNames({"prefill", "per_pass"})
    ->Args({0, 1})
    ->Args({10000, 1})
    ->Args({20000, 1})
    ->Args({0, 5})
    ->Args({0, 100})
    ->Args({10000, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The program's default bound of 500 lines: past it every append also trims the oldest lines.
void BM_ConsoleAppendDefaultBound(benchmark::State& state) {
    static const std::vector<std::string> lines = LogLines(kAppendedLines);
    ShownConsole console(500);
    console.Refill(lines, 500);
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            console.Append(lines[i], i);
            QApplication::processEvents();
        }
    }
    if (console.main.Console().LineCount() > 500 || console.main.Console().LineCount() < 490) {
        state.SkipWithError("the store was not held at its bound");
        return;
    }
    state.SetItemsProcessed(state.iterations() * kAppendedLines);
    state.counters["per_line"] =
        benchmark::Counter(kAppendedLines, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConsoleAppendDefaultBound)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Widgets need a QApplication; without a display they draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
