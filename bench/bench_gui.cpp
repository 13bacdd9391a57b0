// The desktop window's two busiest paths, with real widgets (offscreen unless QT_QPA_PLATFORM says
// otherwise):
//  * showing a cached remote listing of 100,000 entries: cache file -> parser -> rows -> sort ->
//    Qt model -> laid out and painted tree view;
//  * appending log lines to a shown console, with an empty store and with one that already holds
//    many lines (an append must only cost the new line, never a pass over the store).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeView>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/PaneItemModel.h"
#include "gui/WinConsole.h"
#include "listing/Parser.h"
#include "ui/ConsoleStore.h"
#include "ui/ListingCache.h"
#include "ui/RemotePane.h"

namespace {

using namespace quillon;

constexpr int kListingEntries = 100000;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kExtensions[] = {".txt", ".tar.gz", ".iso", ".jpg", ".zip", ".log", ".pdf", ""};

// A UNIX LIST reply: the "total" header, then folders and files in the server's own (unsorted)
// order, some links, names with blanks and Chinese names now and then, dates with a time or a
// year, so the sort and the size and date formatting all do their real work.
std::vector<std::string> UnixListing(int entries) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(entries) + 1);
    out.emplace_back("total 987654");
    unsigned seed = 2024;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
    char buffer[320];
    for (int i = 0; i < entries; ++i) {
        const unsigned r = next();
        const bool folder = r % 5 == 0;
        const bool link = !folder && r % 23 == 0;
        const char* perms = folder ? "drwxr-xr-x" : link ? "lrwxrwxrwx" : "-rw-r--r--";
        char date[16];
        if (r % 3 == 0)
            std::snprintf(date, sizeof date, "%s %2u  %u", kMonths[r % 12], 1 + r / 12 % 28,
                          2000 + r / 7 % 24);
        else
            std::snprintf(date, sizeof date, "%s %2u %02u:%02u", kMonths[r % 12], 1 + r / 12 % 28,
                          r / 5 % 24, r / 11 % 60);
        // The number keeps every name unique, as in a real directory.
        char name[96];
        if (folder)
            std::snprintf(name, sizeof name, "%s_%06d", r % 7 == 0 ? "资料" : "project", i);
        else
            std::snprintf(name, sizeof name, "%s%06d%s%s", r % 11 == 0 ? "报告 " : "file_", i,
                          r % 13 == 0 ? " copy" : "", kExtensions[r / 3 % 8]);
        std::snprintf(buffer, sizeof buffer, "%s %4u %-8s %-8s %12u %s %s%s", perms, 1 + r % 9,
                      r % 2 ? "1001" : "webadmin", r % 4 ? "users" : "1001",
                      folder ? 4096u : next() % 2000000000u, date, name,
                      link ? " -> ../target/file" : "");
        out.emplace_back(buffer);
    }
    return out;
}

// The remote pane as the main window builds it: the controller's list, pane and cache, and a
// tree view on a model over the list.
struct RemotePaneWindow {
    TListingCache cache;
    TListingParser parser;
    TQuillListView list;
    TRemotePane pane{list, cache, parser};
    TRemoteRowRules rules;
    PaneItemModel model{list};
    QTreeView tree;

    RemotePaneWindow() {
        list.Columns = {"文件名", "大小", "日期", "属性"};
        list.AutoSort = true;
        tree.setModel(&model);
        tree.setRootIsDecorated(false);
        tree.setUniformRowHeights(true);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree.setAllColumnsShowFocus(true);
        tree.header()->setStretchLastSection(false);
        const int widths[] = {260, 90, 130, 80};
        for (int column = 0; column < 4; ++column)
            tree.header()->resizeSection(column, widths[column]);
        tree.resize(600, 700);
        tree.show();
        QApplication::processEvents();
    }

    // Lists the directory once, as a LIST reply arriving from the server, which fills the cache.
    bool ListFromServer(const std::string& path, const std::vector<std::string>& lines) {
        pane.BeginListing(path, true);
        for (const auto& line : lines) pane.AddListingLine(ftpstUNIX, line, rules);
        std::string directory = path;
        pane.FinishListing(directory, false, true);
        return cache.Contains(path);
    }

    // Going back to the directory: the rows come from the cache, the view shows them.
    bool ShowFromCache(const std::string& path, std::vector<std::string>& listing) {
        if (!pane.ShowFromCache(path, ftpstUNIX, rules, listing)) return false;
        std::string directory = path;
        pane.FinishListing(directory, false, true);
        model.Reload();
        // Runs the view's delayed layout and the posted repaint, as the event loop would.
        QApplication::processEvents();
        return true;
    }
};

const std::vector<std::string>& BigListing() {
    static const std::vector<std::string> lines = UnixListing(kListingEntries);
    return lines;
}

// Cache file to a laid-out, painted view.
void BM_RemoteListingFromCache(benchmark::State& state) {
    RemotePaneWindow window;
    const std::string path = "/pub/big/";
    if (!window.ListFromServer(path, BigListing())) {
        state.SkipWithError("the listing was not cached");
        return;
    }
    std::vector<std::string> listing;
    for (auto _ : state) {
        if (!window.ShowFromCache(path, listing)) {
            state.SkipWithError("the cached listing could not be read");
            return;
        }
        // A grab paints the whole view now, whatever the platform decided about exposure.
        QPixmap picture = window.tree.grab();
        benchmark::DoNotOptimize(picture);
    }
    // Every entry plus the parent row; the cache holds every entry line (never the header line).
    if (window.model.rowCount() != kListingEntries + 1 ||
        listing.size() != static_cast<std::size_t>(kListingEntries)) {
        state.SkipWithError("the view does not show the whole listing");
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

const TColor kLogColors[] = {Rgb(0, 0, 0), Rgb(0, 0, 128), Rgb(0, 128, 0), Rgb(128, 0, 0)};

struct ShownConsole {
    TConsoleStore store;
    TWinConsole view{store};

    explicit ShownConsole(int maxRecords) {
        store.SetMaxRecords(maxRecords);
        view.resize(800, 200);
        view.show();
        QApplication::processEvents();
    }

    // What the main window does for each new log line.
    void Append(const std::string& text, std::size_t i) {
        store.AddLine(text, kLogColors[i % 4]);
        view.LineAdded();
    }

    void Refill(const std::vector<std::string>& lines, std::size_t count) {
        view.Clear();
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
    if (console.store.LineCount() != prefill + lines.size() ||
        console.store.ScrollPos() != console.store.TotalRows()) {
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
    if (console.store.LineCount() > 500 || console.store.LineCount() < 490) {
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
