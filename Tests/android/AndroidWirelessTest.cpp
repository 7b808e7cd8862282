/*
 * The tests drive an AndroidManager through a scripted adb: a test sets the answers, calls the
 * manager, drains the main thread and then compares the recorded calls, the message and the busy
 * text. The first half covers the manager alone, from parsing a service listing to the chain of
 * pairing, searching, connecting and refreshing. The second half builds the real page over such a
 * manager and works the card's widgets. Answers have to be in place before the action that asks
 * for them, and the busy text is checked before draining because the drain finishes the command.
 */
#include "AndroidTestSupport.h"
#include "AndroidView.h"
#include "SymbolLabel.h"
#include "WirelessCard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = AndroidManager::Message;

// The exact arguments of one search. The same list keys the scripted answers and counts the
// searches, so a change in the command must be made here too.
const QStringList mdns{"mdns", "services"};
const QByteArray header = "List of discovered mdns services\n";
// A full instance name. Its serial is the middle part, R58N12ABCDE, and the tests rely on that
// when they match the phone by name, by service or by cable.
const QString pixelService = QStringLiteral("adb-R58N12ABCDE-Xy1Z2w");

// The pairing address comes before the connect address. Both are plain text, so swapped arguments
// still compile; nullopt means that the service was not announced.
WirelessPhone phone(const QString& instance, std::optional<QString> pairing, std::optional<QString> connect)
{
    return WirelessPhone{instance, std::move(pairing), std::move(connect)};
}

// Every hop of a chain (pair, search, connect, refresh) comes back through the
// main thread once.
void drain()
{
    // Eight rounds leave room beyond the four hops of the longest chain. A chain that grows longer
    // may need more, or the checks after a drain would run too early.
    for (int i = 0; i < 8; ++i)
        AndroidWorld::settle();
}

// Drops the calls whose first argument is the given word and keeps the order of the rest. This
// lets a test compare a whole chain exactly without fixing when the device list is refreshed.
QList<QStringList> without(const QList<QStringList>& calls, const QString& first)
{
    QList<QStringList> kept;
    for (const QStringList& c : calls) {
        if (c.value(0) != first)
            kept.append(c);
    }
    return kept;
}

} // namespace

TEST(AndroidWireless, ParseMDNS)
{
    EXPECT_TRUE(AndroidManager::parseMDNS(header).isEmpty());
    EXPECT_TRUE(AndroidManager::parseMDNS("").isEmpty());

    // Pairing and connect lines of one phone, in either order and apart, between
    // lines of other services; tabs or runs of spaces between the words.
    const QString listing = header
        + "adb-R58N12ABCDE-Xy1Z2w\t_adb-tls-connect._tcp.\t192.168.1.5:41237\n"
          "adb-OTHER-ab   _adb._tcp.   192.168.1.9:5555\n"
          "printer _ipp._tcp. 192.168.1.3:631\n"
          "adb-R58N12ABCDE-Xy1Z2w    _adb-tls-pairing._tcp.  192.168.1.5:37000\r\n"
          "adb-TWO-x _adb-tls-pairing._tcp.\n"
          "\n"
          "adb-THREE-y _adb-tls-pairing._tcp. 10.0.0.2:1\n"
          "adb-THREE-y _adb-tls-pairing._tcp. 10.0.0.2:2\n";
    EXPECT_EQ(AndroidManager::parseMDNS(listing),
              QList<WirelessPhone>({phone(pixelService, "192.168.1.5:37000", "192.168.1.5:41237"),
                                    phone("adb-OTHER-ab", std::nullopt, std::nullopt),
                                    phone("adb-THREE-y", "10.0.0.2:2", std::nullopt)}));
}

TEST(AndroidWireless, SerialAndName)
{
    // The serial lies between the "adb-" prefix and the last dash, so it may hold dashes itself:
    // adb-ABC-12-Xy1Z gives ABC-12. With no dash after the prefix there is no suffix to cut, and
    // the whole name stays; a doubled dash leaves no dash in the serial.
    const QList<QPair<QString, QString>> serials = {
        {"adb-R58N12ABCDE-Xy1Z2w", "R58N12ABCDE"},
        {"adb-ABC-12-Xy1Z", "ABC-12"},
        {"adb-ABC", "adb-ABC"},
        {"adb--ABC-x", "ABC"},
    };
    for (const auto& [instance, serial] : serials)
        EXPECT_EQ(phone(instance, std::nullopt, std::nullopt).serial(), serial) << instance.toStdString();

    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    const WirelessPhone found = phone(pixelService, std::nullopt, "192.168.1.5:41237");
    EXPECT_EQ(w.manager->name(found), "安卓手机（R58N12ABCDE）");

    // Known by the service name the tool lists it under…
    w.adb.fallback({});
    // The list shows the instance name with the service type appended, so a comparison with the
    // bare instance name would miss it. The underscore in the model becomes a space in the name.
    w.listing("adb-R58N12ABCDE-Xy1Z2w._adb-tls-connect._tcp device product:p model:Pixel_8 device:d\n");
    w.manager->refreshDevices();
    drain();
    EXPECT_EQ(w.manager->name(found), "Pixel 8");
    // …and better still by its serial, from a cable.
    w.listing("R58N12ABCDE device product:p model:Galaxy_S23 device:d\n");
    w.manager->refreshDevices();
    drain();
    EXPECT_EQ(w.manager->name(found), "Galaxy S23");
}

TEST(AndroidWireless, IsConnected)
{
    AndroidWorld w;
    const WirelessPhone found = phone(pixelService, "192.168.1.5:37000", "192.168.1.5:41237");
    // Two things must hold: the state is "device", and the listed serial is the phone's connect
    // address or its service name. The pairing address does not count, and neither does the bare
    // serial, which stands for a cable and not for a wireless connection.
    const QList<std::tuple<QString, QString, bool>> cases = {
        {"192.168.1.5:41237", "device", true},   {"192.168.1.5:41237", "unauthorized", false},
        {"192.168.1.5:41237", "offline", false}, {"adb-R58N12ABCDE-Xy1Z2w._adb-tls-connect._tcp", "device", true},
        {"192.168.1.5:37000", "device", false},  {"R58N12ABCDE", "device", false},
    };
    for (const auto& [serial, state, connected] : cases) {
        // Setting the devices replaces the previous list. Otherwise the first row's working
        // connection would make the later rows true as well.
        w.manager->setDevices({{serial, state, "Pixel 8"}});
        EXPECT_EQ(w.manager->isConnected(found), connected) << serial.toStdString() << " " << state.toStdString();
    }
    // The address is listed and working, but a phone that announced no connect address has nothing
    // to compare it with.
    w.manager->setDevices({{"192.168.1.5:41237", "device", "Pixel 8"}});
    EXPECT_FALSE(w.manager->isConnected(phone(pixelService, "192.168.1.5:37000", std::nullopt)));
}

// Success is a word of standard output, whatever the exit status; Debian's adb has
// no pairing at all and says so on standard error.
TEST(AndroidWireless, PairAndConnectOutcomes)
{
    // The flag picks the command under test. An answer lists standard output, standard error and
    // the exit status in that order, and the later parts can be left out.
    struct Case {
        const char* name;
        bool pair;
        FakeAdb::Answer answer;
        Message message;
    };
    // The refused connection is scripted without an exit status and must still fail, on its words
    // alone. A failure message carries the tool's own text without the line end, from standard
    // error when standard output is empty.
    const QList<Case> cases = {
        {"paired",
         true,
         {"Successfully paired to 192.168.1.5:37000 [guid=adb-R58N12ABCDE-Xy1Z2w]\n"},
         {true, "配对成功，再填“连接”的地址和端口"}},
        {"wrong code",
         true,
         {"Failed: Wrong password or connection was dropped.\n", {}, 1},
         {false, "配对失败：Failed: Wrong password or connection was dropped."}},
        {"Debian's adb", true, {{}, "adb: unknown command pair\n", 1}, {false, "配对失败：adb: unknown command pair"}},
        {"connected", false, {"connected to 192.168.1.5:41237\n"}, {true, "已无线连接"}},
        {"already connected", false, {"already connected to 192.168.1.5:41237\n"}, {true, "已无线连接"}},
        {"refused",
         false,
         {"failed to connect to '192.168.1.5:41237': Connection refused\n"},
         {false, "连接失败：failed to connect to '192.168.1.5:41237': Connection refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case starts the call counts at zero and leaves no message from the
        // case before.
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        w.listing("");
        if (c.pair) {
            w.adb.answer({"pair", "192.168.1.5:37000", "123456"}, c.answer);
            w.manager->pair("192.168.1.5:37000", "123456");
        } else {
            w.adb.answer({"connect", "192.168.1.5:41237"}, c.answer);
            w.manager->connectTo("192.168.1.5:41237");
        }
        // The busy text is set within the call itself, before the command has answered, so a
        // button bound to it is blocked at once.
        EXPECT_EQ(w.manager->busy(), c.pair ? "正在配对…" : "正在连接…");
        drain();
        EXPECT_EQ(w.manager->busy(), std::nullopt);
        EXPECT_EQ(w.manager->message(), c.message);
        // A connection, made or not, is followed by a fresh device list; a pairing by nothing.
        EXPECT_EQ(w.adb.count({"devices", "-l"}), c.pair ? 0 : 1);
        // Pairing by a typed address does not start a search, unlike pairing a discovered phone.
        EXPECT_EQ(w.adb.count(mdns), 0);
    }
}

// A search that finds nothing asks four times, 1.5 s apart, then gives up; a
// search that finds a phone stops there. Neither Debian's adb nor a bare header
// finds anything; Debian's adb says so at once, as it knows no such command.
TEST(AndroidWireless, Search)
{
    const struct {
        FakeAdb::Answer answer;
        int runs;
    } nothing[] = {{{header}, 4}, {{{}, "adb: unknown command mdns\n", 1}, 1}};
    // Both answers end with no phones, but only the unknown command marks the tool as too old. The
    // bare header is a valid answer that may still change, hence the repeats.
    for (const auto& [answer, runs] : nothing) {
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        w.adb.answer(mdns, answer);
        int followed = 0;
        w.manager->searchWireless([&followed] { ++followed; });
        EXPECT_TRUE(w.manager->searching());
        w.manager->searchWireless(); // no second search while one runs
        drain();
        EXPECT_EQ(w.adb.count(mdns), runs);
        // The waits lie between the questions, so four runs make three waits of 1500 ms and a
        // single run makes none.
        EXPECT_EQ(w.slept(), std::vector<std::chrono::milliseconds>(size_t(runs - 1), 1500ms));
        EXPECT_EQ(w.manager->wirelessTooOld(), runs == 1);
        EXPECT_TRUE(w.manager->wirelessPhones().isEmpty());
        EXPECT_FALSE(w.manager->searching());
        EXPECT_TRUE(w.manager->searched());
        // The follow-up runs once however many questions were asked, and also when nothing was
        // found. A chain that waits for the search depends on this to go on.
        EXPECT_EQ(followed, 1);
    }

    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    // The sequence gives one answer per question: first the bare header, then the phone. The count
    // of two shows that the search ends at the first find and leaves its remaining questions
    // unasked.
    w.adb.sequence(mdns, {{header}, {header + pixelService.toUtf8() + " _adb-tls-connect._tcp. 192.168.1.5:41237\n"}});
    w.manager->searchWireless();
    drain();
    EXPECT_EQ(w.adb.count(mdns), 2);
    EXPECT_EQ(w.manager->wirelessPhones(),
              QList<WirelessPhone>({phone(pixelService, std::nullopt, "192.168.1.5:41237")}));

    // Without a tool there is nothing to ask, and no follow-up.
    AndroidWorld none;
    bool followed = false;
    none.manager->searchWireless([&followed] { followed = true; });
    drain();
    EXPECT_FALSE(none.manager->searching());
    EXPECT_FALSE(followed);
}

// Pairing, a fresh search, and the connection to the phone's connect address; the
// code never reaches a log.
TEST(AndroidWireless, PairDiscoveredPhone)
{
    // The message handler is a plain function pointer, so its lambda cannot capture a local; a
    // static list is reachable without capture. It outlives the test, and is therefore cleared
    // first in case the test is repeated in one process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });

    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    w.listing("");
    // No connect address is known yet. The chain has to learn it from the search after the
    // pairing, which is why the search answer below holds it.
    const WirelessPhone found = phone(pixelService, "192.168.1.5:37000", std::nullopt);
    w.adb.answer({"pair", "192.168.1.5:37000", "482916"},
                 {"Successfully paired to 192.168.1.5:37000 [guid=adb-R58N12ABCDE-Xy1Z2w]\n"});
    w.adb.answer(mdns, {header + pixelService.toUtf8() + "\t_adb-tls-connect._tcp.\t192.168.1.5:41237\n"});
    w.adb.answer({"connect", "192.168.1.5:41237"}, {"connected to 192.168.1.5:41237\n"});
    w.manager->pairAndConnect(found, "482916");
    EXPECT_EQ(w.manager->busy(), "正在配对…");
    // The first message can be that of the pairing, with the search and the connection still to
    // come, so the drain has to follow before the final message is compared.
    ASSERT_TRUE(waitFor([&] { return w.manager->message().has_value(); }));
    drain();
    // The order matters as well as the content: the search comes after the pairing, and the
    // connection uses port 41237 from the search instead of the pairing port 37000.
    EXPECT_EQ(without(w.adb.calls(), "devices"),
              QList<QStringList>({{"pair", "192.168.1.5:37000", "482916"}, mdns, {"connect", "192.168.1.5:41237"}}));
    EXPECT_EQ(w.manager->message(), (Message{true, "已无线连接"}));
    EXPECT_EQ(w.manager->busy(), std::nullopt);

    qInstallMessageHandler(previous);
    for (const QString& line : std::as_const(logged))
        EXPECT_FALSE(line.contains("482916")) << line.toStdString();
}

TEST(AndroidWireless, PairDiscoveredPhoneEdgeCases)
{
    const QByteArray paired = "Successfully paired to 192.168.1.5:37000 [guid=adb-R58N12ABCDE-Xy1Z2w]\n";
    const WirelessPhone found = phone(pixelService, "192.168.1.5:37000", std::nullopt);
    const QStringList pairing{"pair", "192.168.1.5:37000", "482916"};

    {
        SCOPED_TRACE("the phone's name announced from another host is not connected to");
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        w.listing("");
        w.adb.answer(pairing, {paired});
        w.adb.answer(mdns, {header + pixelService.toUtf8() + " _adb-tls-connect._tcp. 10.0.0.66:5555\n"});
        w.manager->pairAndConnect(found, "482916");
        drain();
        EXPECT_EQ(w.adb.count({"connect", "10.0.0.66:5555"}), 0);
        // The chain still ends with one refresh of the device list, although no connection was
        // tried.
        EXPECT_EQ(w.adb.count({"devices", "-l"}), 1);
        ASSERT_TRUE(w.manager->message().has_value());
        EXPECT_FALSE(w.manager->message()->ok);
        EXPECT_TRUE(w.manager->message()->text.contains("10.0.0.66:5555"));
    }
    {
        SCOPED_TRACE("a pairing that succeeds during a search connects after it");
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        w.listing("");
        w.adb.answer(pairing, {paired});
        // The running search finds nothing at first and waits before asking again;
        // the pairing ends during that wait.
        w.adb.sequence(mdns,
                       {{header}, {header + pixelService.toUtf8() + " _adb-tls-connect._tcp. 192.168.1.5:41237\n"}});
        w.adb.answer({"connect", "192.168.1.5:41237"}, {"connected to 192.168.1.5:41237\n"});
        // Sleeps have to be held before the search starts; otherwise its wait could pass before
        // the pairing ends, and the overlap under test would not occur.
        w.holdSleeps(true);
        w.manager->searchWireless();
        w.manager->pairAndConnect(found, "482916");
        ASSERT_TRUE(waitFor([&] { return w.manager->message().has_value(); }));
        // At this point the pairing has reported its result while the search is still waiting, so
        // no connection may have been made.
        EXPECT_TRUE(w.manager->searching());
        EXPECT_EQ(w.adb.count({"connect", "192.168.1.5:41237"}), 0);
        w.holdSleeps(false);
        drain();
        // Two questions in total, both from the search already running: the pairing waited for
        // that search and did not add one of its own.
        EXPECT_EQ(w.adb.count(mdns), 2);
        EXPECT_EQ(w.adb.count({"connect", "192.168.1.5:41237"}), 1);
        EXPECT_EQ(w.manager->message(), (Message{true, "已无线连接"}));
    }
    {
        SCOPED_TRACE("a phone already connected is only refreshed");
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        w.listing("192.168.1.5:41237 device model:Pixel_8\n");
        // Together with the connect address found by the search, this entry makes the phone count
        // as connected. The listing above holds the same row, so a refresh does not take it away.
        w.manager->setDevices({{"192.168.1.5:41237", "device", "Pixel 8"}});
        w.adb.fallback({});
        w.adb.answer(pairing, {paired});
        w.adb.answer(mdns, {header + pixelService.toUtf8() + " _adb-tls-connect._tcp. 192.168.1.5:41237\n"});
        w.manager->pairAndConnect(found, "482916");
        drain();
        EXPECT_EQ(w.adb.count({"connect", "192.168.1.5:41237"}), 0);
        EXPECT_GE(w.adb.count({"devices", "-l"}), 1);
    }
    {
        SCOPED_TRACE("a failed pairing stops there");
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        w.adb.answer(pairing, {"Failed: Wrong password or connection was dropped.\n", {}, 1});
        w.manager->pairAndConnect(found, "482916");
        drain();
        // The full call list is compared, without a filter, so a search, a connection or even a
        // refresh after the failed pairing would show up here.
        EXPECT_EQ(w.adb.calls(), QList<QStringList>({pairing}));
        EXPECT_EQ(
            w.manager->message(),
            (Message{
                false,
                "配对失败：Failed: Wrong password or connection was dropped.。配对码过期的话，在手机上重新点“使用配对码配对设备”再搜索。"}));
    }
    {
        SCOPED_TRACE("a phone without a pairing address changes nothing");
        AndroidWorld w;
        w.manager->setAdb(w.adbPath());
        // The connect address alone must not lead to a connection here: without an address to pair
        // with, the call returns before it sets the busy text or runs a command.
        w.manager->pairAndConnect(phone(pixelService, std::nullopt, "192.168.1.5:41237"), "482916");
        drain();
        EXPECT_EQ(w.manager->busy(), std::nullopt);
        EXPECT_TRUE(w.adb.calls().isEmpty());
    }
}

// ---- The wireless card ----

namespace {

// The page is declared after the world and so is destroyed before the manager it was built on. The
// card belongs to the page and is merely pointed to.
struct CardWorld {
    AndroidWorld w;
    std::unique_ptr<AndroidView> page;
    WirelessCard* card = nullptr;

    CardWorld()
    {
        w.manager->setAdb(w.adbPath());
        w.listing("");
        w.adb.fallback({});
        page = std::make_unique<AndroidView>(*w.manager);
        card = page->findChild<WirelessCard*>("wirelessCard");
    }

    // Looks a widget up by object name within the card. A missing one is reported under its name
    // and null is returned, as a fatal assertion cannot be used in a function that returns a
    // value.
    template <typename T>
    T* find(const char* name) const
    {
        T* found = card->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The page is not shown on screen, so isVisible would be false throughout. isVisibleTo asks
    // whether the widget would appear if the card did, and so sees only what was hidden
    // explicitly.
    bool visible(QWidget* widget) const { return widget && widget->isVisibleTo(card); }

    // Hidden rows are left out, so the size is the number of phones the user sees and the tests
    // can index rows in the order of the phones.
    QList<QWidget*> rows() const
    {
        QList<QWidget*> shownRows;
        for (QWidget* row : card->findChildren<QWidget*>("wirelessRow")) {
            if (visible(row))
                shownRows.append(row);
        }
        return shownRows;
    }

    // The same object names recur in the rows, so the lookup has to start from one row. A missing
    // widget gives null without a failure, which action() relies on.
    template <typename T>
    static T* in(QWidget* row, const char* name)
    {
        return row->findChild<T*>(QString::fromLatin1(name));
    }

    // What the action area of a row shows.
    static QString action(QWidget* row)
    {
        QStringList shown;
        // The names are tried in this fixed order, so a row that offers pairing always reads
        // "rowCode pairButton", however its layout places the widgets.
        for (const char* name : {"connectedLabel", "rowCode", "pairButton", "connectButton"}) {
            if (QWidget* w = in<QWidget>(row, name); w && w->isVisibleTo(row))
                shown.append(QString::fromLatin1(name));
        }
        return shown.join(u' ');
    }
};

} // namespace

TEST(WirelessCard, HintsAndSearchButton)
{
    CardWorld c;
    auto* search = c.find<QPushButton>("searchButton");
    EXPECT_EQ(c.card->title(), "无线连接（Android 11 及以上）");
    EXPECT_EQ(search->text(), "搜索手机");
    EXPECT_TRUE(search->isEnabled());
    EXPECT_FALSE(c.visible(c.find<QWidget>("busyIndicator")));
    EXPECT_EQ(c.find<QLabel>("emptyHint")->text(),
              "手机和电脑连同一个 Wi‑Fi，在手机上打开“开发者选项 › 无线调试”，然后点右上角“搜索手机”。");

    // A bare header lets the search run through all its questions and end empty, which is the
    // state that the second hint describes.
    c.w.adb.answer(mdns, {header});
    search->click();
    EXPECT_EQ(search->text(), "正在搜索…");
    EXPECT_FALSE(search->isEnabled());
    EXPECT_TRUE(c.visible(c.find<QWidget>("busyIndicator")));
    drain();
    EXPECT_EQ(search->text(), "搜索手机");
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(c.find<QLabel>("emptyHint")->text(),
              "没有搜到。确认手机和电脑连的是同一个 Wi‑Fi，手机上已打开“开发者选项 › 无线调试”，然后再搜一次。");
    EXPECT_TRUE(c.visible(c.find<QLabel>("emptyHint")));
    EXPECT_FALSE(c.visible(c.find<QLabel>("firstTimeHint")));
}

TEST(WirelessCard, RowActions)
{
    CardWorld c;
    c.w.manager->setDevices({{"192.168.1.7:40001", "device", "Pixel 6"}});
    c.w.manager->setWirelessPhones({phone("adb-PAIR-a", "192.168.1.5:37000", "192.168.1.5:41237"),
                                    phone("adb-CONN-b", std::nullopt, "192.168.1.6:40000"),
                                    phone("adb-DONE-c", "192.168.1.7:37001", "192.168.1.7:40001"),
                                    phone("adb-NONE-d", std::nullopt, std::nullopt)});
    const QList<QWidget*> rows = c.rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(CardWorld::action(rows[0]), "rowCode pairButton");
    EXPECT_EQ(CardWorld::action(rows[1]), "connectButton");
    EXPECT_EQ(CardWorld::action(rows[2]), "connectedLabel");
    EXPECT_EQ(CardWorld::action(rows[3]), "");
    EXPECT_EQ(CardWorld::in<QLabel>(rows[0], "phoneName")->text(), "安卓手机（PAIR）");
    EXPECT_EQ(CardWorld::in<QLabel>(rows[0], "phoneAddress")->text(), "192.168.1.5:41237");
    EXPECT_EQ(CardWorld::in<QLabel>(rows[3], "phoneAddress")->text(), "");
    EXPECT_EQ(CardWorld::in<SymbolLabel>(rows[2], "connectedLabel")->text(), "已无线连接");
    EXPECT_TRUE(c.visible(c.find<QLabel>("firstTimeHint")));
    EXPECT_FALSE(c.visible(c.find<QLabel>("emptyHint")));

    auto* connect = CardWorld::in<QPushButton>(rows[1], "connectButton");
    EXPECT_TRUE(connect->isEnabled());
    // Any running command blocks the button, not just a wireless one. The busy text has to be
    // cleared before the click below, since Qt ignores a click on a disabled button.
    c.w.manager->setBusy(QStringLiteral("正在截图…"));
    EXPECT_FALSE(connect->isEnabled());
    c.w.manager->setBusy(std::nullopt);
    c.w.adb.answer({"connect", "192.168.1.6:40000"}, {"connected to 192.168.1.6:40000\n"});
    connect->click();
    drain();
    EXPECT_EQ(c.w.adb.count({"connect", "192.168.1.6:40000"}), 1);
}

// A code needs six characters once the spaces around it are gone; the button waits
// for the running command, submitting the field does not.
TEST(WirelessCard, PairingCode)
{
    CardWorld c;
    c.w.manager->setWirelessPhones({phone(pixelService, "192.168.1.5:37000", std::nullopt)});
    QWidget* row = c.rows().value(0);
    ASSERT_NE(row, nullptr);
    auto* code = CardWorld::in<QLineEdit>(row, "rowCode");
    auto* pair = CardWorld::in<QPushButton>(row, "pairButton");
    EXPECT_EQ(pair->text(), "配对并连接");
    EXPECT_EQ(code->placeholderText(), "6 位配对码");

    // Seven characters are typed but five remain after trimming, so counting the raw text would
    // wrongly enable the button.
    QTest::keyClicks(code, " 12345 ");
    EXPECT_FALSE(pair->isEnabled());
    // Return reaches the field and not the disabled button, so the length has to be checked again
    // on submission.
    QTest::keyClick(code, Qt::Key_Return);
    drain();
    EXPECT_EQ(c.w.adb.count({"pair", "192.168.1.5:37000", "12345"}), 0);
    // The page keeps the text under the service name exactly as typed, spaces included; trimming
    // happens when the code is used.
    EXPECT_EQ(c.page->codes.value(pixelService), " 12345 ");

    code->clear();
    QTest::keyClicks(code, "  123456 ");
    EXPECT_TRUE(pair->isEnabled());
    c.w.manager->setBusy(QStringLiteral("正在截图…"));
    EXPECT_FALSE(pair->isEnabled());
    c.w.adb.answer({"pair", "192.168.1.5:37000", "123456"},
                   {"Failed: Wrong password or connection was dropped.\n", {}, 1});
    // Submitted while the manager is busy. The field and the stored code are emptied at once,
    // before the command answers, and the failure scripted above keeps the chain from going
    // further.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), "");
    EXPECT_FALSE(c.page->codes.contains(pixelService));
    drain();
    EXPECT_EQ(c.w.adb.count({"pair", "192.168.1.5:37000", "123456"}), 1);
}

TEST(WirelessCard, ManualFormAndMessage)
{
    CardWorld c;
    auto* toggle = c.find<QToolButton>("manualToggle");
    auto* form = c.find<QWidget>("manualForm");
    EXPECT_EQ(toggle->text(), "搜不到？手动填写地址");
    EXPECT_FALSE(c.visible(form));
    toggle->click();
    EXPECT_TRUE(c.visible(form));

    auto* pair = c.find<QPushButton>("manualPair");
    auto* connect = c.find<QPushButton>("manualConnect");
    EXPECT_FALSE(pair->isEnabled());
    EXPECT_FALSE(connect->isEnabled());
    // Pairing needs both fields, so an address alone leaves the button disabled. The stray spaces
    // typed here must be gone from the command checked below.
    QTest::keyClicks(c.find<QLineEdit>("pairAddress"), " 192.168.1.5:37000  ");
    EXPECT_FALSE(pair->isEnabled());
    QTest::keyClicks(c.find<QLineEdit>("pairCode"), "123456 ");
    EXPECT_TRUE(pair->isEnabled());
    QTest::keyClicks(c.find<QLineEdit>("connectAddress"), "192.168.1.5:41237 ");
    EXPECT_TRUE(connect->isEnabled());

    c.w.adb.answer({"pair", "192.168.1.5:37000", "123456"}, {"Successfully paired to 192.168.1.5:37000 [guid=x]\n"});
    pair->click();
    drain();
    EXPECT_EQ(c.w.adb.count({"pair", "192.168.1.5:37000", "123456"}), 1);
    // The message shows here only while no phone is listed.
    auto* message = c.find<QLabel>("wirelessMessage");
    EXPECT_TRUE(c.visible(message));
    EXPECT_EQ(message->text(), "配对成功，再填“连接”的地址和端口");
    // The address stays in the form as typed after a pairing; the trimming applied to the command
    // does not rewrite the field.
    EXPECT_EQ(c.find<QLineEdit>("pairAddress")->text(), " 192.168.1.5:37000  ");

    c.w.adb.answer({"connect", "192.168.1.5:41237"}, {"connected to 192.168.1.5:41237\n"});
    // The new listing has to be in place before the click, because the connection is followed by a
    // refresh that reads it. The phone listed there is what hides the message.
    c.w.listing("192.168.1.5:41237 device product:p model:Pixel_8 device:d\n");
    connect->click();
    drain();
    EXPECT_EQ(c.w.adb.count({"connect", "192.168.1.5:41237"}), 1);
    EXPECT_FALSE(c.w.manager->devices().isEmpty());
    EXPECT_FALSE(c.visible(message));
}
