#pragma once

#include "AndroidDevice.h"
#include "AndroidFile.h"
#include "AndroidInfo.h"
#include "AndroidListing.h"
#include "AndroidLook.h"
#include "WirelessPhone.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class AdbDownload;
class UsbWatch;

// The one model of the Android page: what the attached phones are, what the page
// shows about the selected one, and every phone operation. It lives on the main
// thread; the adb tool runs on the phone-tool threads (PhoneTools) and each result
// comes back to the main thread in the order the commands finish.
//
// Operations report through two published values: `busy`, the progress text of the
// operation in flight, and `message`, the outcome of the last one to finish.
class AndroidManager : public QObject {
    Q_OBJECT
    // Optional values read as an invalid QVariant when absent.
    Q_PROPERTY(QVariant adb READ adbValue NOTIFY adbChanged)
    Q_PROPERTY(QList<AndroidDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QVariant serial READ serialValue NOTIFY serialChanged)
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(bool listing READ listing NOTIFY listingChanged)
    Q_PROPERTY(QStringList packages READ packages NOTIFY packagesChanged)
    Q_PROPERTY(QVariant busy READ busyValue NOTIFY busyChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool searched READ searched NOTIFY searchedChanged)
    Q_PROPERTY(QStringList usbPhones READ usbPhones NOTIFY usbPhonesChanged)

public:
    // ---- The child-process runner, shared with the iPhone page ----

    // What a finished child left behind.
    struct Output {
        int status = -1;       // exit status (128 + signal when killed); -1 when it never started
        QByteArray data;       // standard output, unchanged
        QByteArray errData;    // standard error, unchanged; or why the child never started (UTF-8)
        bool timedOut = false; // killed for outliving its time limit
        // Why the answer was cut short: past one of its bounds, or past its time
        // limit. Empty when the tool ran to its end.
        QString stopped;

        // Standard output as text; invalid UTF-8 becomes U+FFFD.
        QString text() const { return QString::fromUtf8(data); }
        // Standard error as text, decoded the same way. Decoded when asked for: most
        // callers never read it, and a chatty tool's megabytes cost nothing then.
        QString err() const { return QString::fromUtf8(errData); }
    };

    // Runs `executable` (an absolute path; no search, no shell) with `arguments`,
    // standard input from the null device, and the application's environment with
    // `env` laid over it (the caller's value wins; no locale or PATH is forced). Both
    // output streams are read together, so a child writing much to either never
    // stalls. Blocks until the child has ended; callable from any thread; keeps no
    // state. With a `limit` the child is killed once it has run that long.
    static Output run(const QString& executable, const QStringList& arguments, const QMap<QString, QString>& env = {},
                      std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // Every answer read from a phone tool is bounded: a phone (or anything that
    // answers in its place) that never stops talking must not fill this computer's
    // memory, and a 200 MB line is nobody's file name. Standard output is held to
    // all three bounds (a picture to its size alone), standard error to its size.
    // Past a bound the child is stopped and Output::stopped says which bound it was.
    static constexpr qint64 maxAnswerBytes = qint64(64) << 20;
    static constexpr qint64 maxAnswerRows = 1'000'000;
    static constexpr qint64 maxLineBytes = 4096;

    // The time a command that moves files may take. It grows with the bytes it
    // moves (adb prints no progress without a terminal, so the sizes are known
    // beforehand, from the listing or the local files), and a local file or folder
    // that the command fills extends it for as long as it keeps growing.
    struct TransferLimit {
        std::chrono::milliseconds base{60000};
        qint64 slowestBytesPerSecond = 512 * 1024;
        std::chrono::milliseconds stall{60000};
        qint64 bytes = 0; // known beforehand; 0 when unknown
        QString growing;  // the local file or folder being filled; "" for none
        // When the command expires, counted from its start, given the last time
        // (also from its start) at which the local side grew.
        std::chrono::milliseconds expiry(std::chrono::milliseconds lastGrowth) const;
    };

    // What a local file holds, or a folder with everything inside it (links not
    // followed); 0 for what cannot be read.
    static qint64 localBytes(const QString& path);

    // What a run is allowed: a fixed time (queries), or a transfer's limit; an
    // answer that is data rather than lines (a screenshot) is bounded by size alone,
    // and may go straight into a file.
    // A monotonic clock in milliseconds, on which time limits are measured.
    using Clock = std::function<std::chrono::milliseconds()>;
    struct Limits {
        std::optional<std::chrono::milliseconds> time;
        std::optional<TransferLimit> transfer;
        bool binary = false;
        int outFd = -1;
        // When set, standard output is handed over piece by piece as it arrives
        // (within the bounds) instead of kept in Output::data: a long answer is
        // read as it streams, never held whole.
        std::function<void(QByteArrayView)> onOut;
        // The limits' clock; the system's steady clock when empty.
        Clock clock;
    };
    static Output run(const QString& executable, const QStringList& arguments, const QMap<QString, QString>& env,
                      const Limits& limits);

    // The line a failure message shows: why the tool was stopped, when it was;
    // else the last non-empty line of standard output, else of standard error,
    // trimmed of spaces and tabs; "" when there is none.
    static QString lastLine(const Output& output);

    // How long a short query (device list, serial lookup, information script, the
    // version check of a fetched tool) may run before its child is killed: a wedged
    // adb server must not hold the list. Starting the adb server takes a few seconds.
    static constexpr std::chrono::milliseconds queryLimit{10000};

    // ---- Finding and fetching the tool ----

    // The folder of the copy of the platform tools this program downloads.
    static QString toolsDir();
    // The first usable adb: the downloaded copy, the two package-manager copies, the
    // Android SDK in the home folder, then the distribution's own.
    static std::optional<QString> findADB();
    // The screen-mirroring program, looked up afresh on every call.
    static std::optional<QString> scrcpy();

    // ---- Discovery ----

    // The USB vendor numbers of the phone makers recognised on a cable.
    static const QSet<int>& androidVendors();
    // The device lines of "adb devices -l" (the first line is the heading).
    static QList<AndroidDevice> parseDevices(const QString& listing);
    // The product names of attached USB devices from the phone makers.
    static QStringList usbAndroidPhones();
    // The phone serial inside a network service name "adb-SERIAL-suffix".
    static QString serviceSerial(const QString& serviceName);

    // ---- Device information ----

    static AndroidInfo parseInfo(const QString& output);
    // The value of the first "key: value" line of the text.
    static std::optional<QString> prop(const QString& key, const QString& text);
    // The shell script whose output parseInfo reads.
    static QString infoScript();

    // ---- Phone files ----

    // The entries of a whole "ls -la" answer as AndroidListing::Reader reads them
    // (names beginning with "." kept; list() hides them).
    static QList<AndroidFile> parseLS(const QString& listing);
    // A phone folder and a name with one "/" between them.
    static QString joinPath(const QString& folder, const QString& name);
    // The folder above a phone path ("/" above "/storage").
    static QString parentPath(const QString& path);
    // The folder shortcuts: each title with its candidate folders, most likely first.
    struct ShortcutCandidates {
        QString title;
        QStringList folders;
    };
    static const QList<ShortcutCandidates>& shortcutCandidates();
    // The one shell loop that prints every candidate folder the phone has.
    static QString shortcutProbe();

    // ---- Screenshot and camera photos ----

    static QString cameraFolder() { return QStringLiteral("/sdcard/DCIM/Camera"); }
    // The picture names of a "ls -1" answer of the camera folder, in the phone's order.
    static QStringList cameraEntries(const QString& listing);
    // The name of a phone's own folder under Pictures: the first of its name, its
    // model and its serial that still says something once made safe for a folder name.
    static QString phoneFolderName(const QString& name, const QString& model, const QString& serial);
    // The Desktop file of a screenshot taken at `when`.
    static QString screenshotName(const QDateTime& when);

    // ---- Applications ----

    // The sorted package names of a "pm list packages" answer.
    static QStringList parsePackages(const QString& output);
    // A local file that install() takes: its extension is "apk" in any case.
    static bool isApk(const QString& path);
    // Installing and uninstalling report success with a line of its own.
    static bool saysSuccess(const Output& output);

    // ---- Wireless debugging ----

    // The phones of an "adb mdns services" answer, in the order first seen.
    static QList<WirelessPhone> parseMDNS(const QString& listing);

    // ---- Look settings and wallpaper ----

    // The one shell script that prints the six look sections, "===" between them.
    static QString lookScript();
    // The look in the script's answer; what is missing or unreadable takes its default.
    static AndroidLook parseLook(const QString& answer);
    // The extension a picture is stored with on the phone: the file's own in lower
    // case when it is ASCII letters and digits, else "jpg".
    static QString wallpaperExtension(const QString& localPath);
    // The content type announced for a stored extension.
    static QString imageType(const QString& extension);
    // The row id in a media query's answer: the digits after the last "_id=".
    static QString mediaId(const QString& answer);
    // The set-wallpaper activity of a query-activities answer, when it is plainly
    // "package/class".
    static std::optional<QString> wallpaperActivity(const QString& answer);

    struct Message {
        bool ok = false;
        QString text;
        friend bool operator==(const Message&, const Message&) = default;
    };

    // What the manager schedules on the main thread, replaceable by tests.
    struct Timers {
        // Calls `tick` every `interval` until the returned object is destroyed.
        std::function<std::unique_ptr<QObject>(std::chrono::milliseconds interval, std::function<void()> tick)> repeat;
        // Calls `fn` once after `delay`.
        std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)> later;
        static Timers qt();
    };

    struct Services {
        Timers timers = Timers::qt();
        // Opens the USB watch; nothing when it cannot be opened.
        std::function<std::unique_ptr<UsbWatch>()> usbWatch;
        // The time limit of the short queries, and the clock it is measured on (the
        // system's when empty; a test's moves only when the test moves it).
        std::chrono::milliseconds queryLimit = AndroidManager::queryLimit;
        Clock clock;
        // Shows files selected in the desktop's file manager.
        std::function<void(const QStringList& paths)> reveal;
        // Opens a folder in the desktop's file manager.
        std::function<void(const QString& folder)> openFolder;
        // The local time, which names screenshots and wallpapers sent to the phone.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // Waits between the runs of a wireless search and of a media lookup; called
        // on a phone-tool thread.
        std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
            std::this_thread::sleep_for(d);
        };
        // The limits of commands that move files (their sizes and local sides are
        // filled in per command).
        TransferLimit transfers;
        static Services system();
    };

    static AndroidManager& shared();

    explicit AndroidManager(Services services = Services::system(), QObject* parent = nullptr);
    ~AndroidManager() override;

    // ---- Published state ----

    const std::optional<QString>& adb() const { return m_adb; }
    const QList<AndroidDevice>& devices() const { return m_devices; }
    const std::optional<QString>& serial() const { return m_serial; }
    const std::optional<AndroidInfo>& info() const { return m_info; }
    const QString& path() const { return m_path; }
    const AndroidListing& files() const { return m_files; }
    bool listing() const { return m_listing; }
    const QStringList& packages() const { return m_packages; }
    const std::optional<QString>& busy() const { return m_busy; }
    const std::optional<Message>& message() const { return m_message; }
    bool downloading() const { return m_downloading; }
    const QList<AndroidShortcut>& shortcuts() const { return m_shortcuts; }
    const QList<WirelessPhone>& wirelessPhones() const { return m_wirelessPhones; }
    bool searching() const { return m_searching; }
    bool searched() const { return m_searched; }
    const std::optional<AndroidLook>& look() const { return m_look; }
    const QStringList& usbPhones() const { return m_usbPhones; }
    // The tool is too old for wireless debugging: it answered the search that it
    // knows no such command (Debian's adb 29 does). Cleared when the tool changes.
    bool wirelessTooOld() const { return m_wirelessTooOld; }

    // The listed device whose serial is `serial`.
    std::optional<AndroidDevice> device() const;

    QVariant adbValue() const { return m_adb ? QVariant(*m_adb) : QVariant(); }
    QVariant serialValue() const { return m_serial ? QVariant(*m_serial) : QVariant(); }
    QVariant busyValue() const { return m_busy ? QVariant(*m_busy) : QVariant(); }

    // The page may write any published value. Each setter notifies only on a
    // change. A change of `serial` is a change of phone: everything shown of the
    // previous phone goes (its figures, folder, shortcuts, applications, look and,
    // when there was a previous phone, the operation in flight and its outcome),
    // and answers still on their way from it are dropped when they arrive.
    void setAdb(const std::optional<QString>& value);
    void setDevices(const QList<AndroidDevice>& value);
    void setSerial(const std::optional<QString>& value);
    void setInfo(const std::optional<AndroidInfo>& value);
    void setPath(const QString& value);
    void setFiles(const AndroidListing& value);
    void setListing(bool value);
    void setPackages(const QStringList& value);
    void setBusy(const std::optional<QString>& value);
    void setMessage(const std::optional<Message>& value);
    void setDownloading(bool value);
    void setShortcuts(const QList<AndroidShortcut>& value);
    void setWirelessPhones(const QList<WirelessPhone>& value);
    void setSearching(bool value);
    void setSearched(bool value);
    void setLook(const std::optional<AndroidLook>& value);
    void setUsbPhones(const QStringList& value);

    // ---- Operations (each returns at once) ----

    // Makes a listed phone the selected one and loads its data (the device picker).
    void select(const QString& serial);
    // Finds the tool, refreshes the list and watches USB until stop().
    void start();
    void stop();
    void refreshDevices();
    // Loads the selected phone's information, shortcuts, current folder and apps.
    void loadAll();
    void loadInfo();
    void loadShortcuts();
    // Lists a phone folder; `path` and `files` change when the listing succeeds.
    void list(const QString& folder);
    void up();
    // Copies phone files of the current folder into Downloads, never over a file
    // already there.
    void pull(const QList<AndroidFile>& files);
    // Copies local files and folders into the current phone folder.
    void push(const QStringList& localPaths);
    void loadPackages();
    // Installs the APK files of the list one after another.
    void install(const QStringList& localPaths);
    // Fetches the platform tools into toolsDir().
    void downloadADB();
    // Starts the mirroring program for the selected phone.
    void mirror();
    void screenshot();
    void importPhotos();
    // Deletes files of `folder` on the phone `serial`, with everything inside them,
    // and uninstalls a package of that phone. The serial is the phone the user
    // confirmed for: when it is no longer the one selected, nothing is done and the
    // message says so.
    void remove(const std::optional<QString>& serial, const QString& folder, const QList<AndroidFile>& files);
    void uninstall(const std::optional<QString>& serial, const QString& package);
    // Whether `serial` is still the phone selected; when not, the message says that
    // nothing was done.
    bool stillSelected(const std::optional<QString>& serial);

    // Looks for phones offering wireless debugging; `then` runs on the main thread
    // once the phones found are published. A call while a search runs starts none:
    // its `then` waits for the running one.
    void searchWireless(std::function<void()> then = {});
    // What the page calls a wireless phone: its model when known, else its serial.
    QString name(const WirelessPhone& phone) const;
    // The phone is a ready device of the tool already.
    bool isConnected(const WirelessPhone& phone) const;
    // Pairs with the phone's pairing address, searches again and connects to its
    // connect address when that is on the same host.
    void pairAndConnect(const WirelessPhone& phone, const QString& code);
    // Pairs with a typed address; connecting is left to the user.
    void pair(const QString& address, const QString& code);
    // Connects the tool to an address (QObject's connect keeps its name).
    void connectTo(const QString& address);

    // Reads the selected phone's look settings into `look`.
    void loadLook();
    // Each setter sends one command and reads the look again: `look` always shows
    // what the phone reports, never what was asked for. A value outside a setter's
    // domain is refused without a command.
    void setNight(const QString& mode);
    void setAccent(const std::optional<QString>& hex);
    void setFontScale(double scale);
    void setDensity(std::optional<int> dpi);
    void setAnimation(double scale);
    // Sends a local picture to the selected phone and opens its set-wallpaper screen.
    void sendWallpaper(const QString& localPath);

    // True while the USB watch is installed (between start and stop).
    bool watching() const { return m_usbWatch != nullptr; }
    // True while the two-second poll runs.
    bool polling() const { return m_timer != nullptr; }

signals:
    void adbChanged();
    void devicesChanged();
    void serialChanged();
    void infoChanged();
    void pathChanged();
    void filesChanged();
    void listingChanged();
    void packagesChanged();
    void busyChanged();
    void messageChanged();
    void downloadingChanged();
    void shortcutsChanged();
    void wirelessPhonesChanged();
    void searchingChanged();
    void searchedChanged();
    void lookChanged();
    void usbPhonesChanged();
    void wirelessTooOldChanged();

private:
    friend class AndroidManagerProbe; // tests reach the command channel through it

    // Runs adb with the arguments (after "-s SERIAL" when `device` is set and a phone
    // is selected) on a phone-tool thread, then calls `then` on the main thread.
    // Without a tool nothing runs and `then` is never called.
    void adbRun(const QStringList& arguments, bool device, std::function<void(const Output&)> then,
                std::optional<std::chrono::milliseconds> limit = std::nullopt);
    // The tool as a job on a phone-tool thread sees it: the path and the device
    // selector taken when the job was started.
    struct AdbCall {
        QString tool;
        QStringList selector;
        Output run(const QStringList& arguments, std::optional<std::chrono::milliseconds> limit = std::nullopt) const;
        Output run(const QStringList& arguments, const Limits& limits) const;
    };
    // A transfer's limit for `bytes` moved and a local `growing` side, from the services.
    TransferLimit transfer(qint64 bytes, const QString& growing = {}) const;
    // A short query's limits, from the services.
    Limits queryLimits() const;
    using MainStep = std::function<void()>;
    // Runs `job` on a phone-tool thread (nothing without a tool); the step it returns
    // then runs on the main thread, unless the job was for the selected phone and
    // another phone has been selected since. Work on the tool's answer (parsing,
    // writing files) stays in the job, off the main thread.
    void adbJob(bool device, std::function<MainStep(const AdbCall&)> job);
    // Posts `step` to the main thread from a job for the phone that was selected as
    // `phone`; dropped when another phone is selected by then.
    void postForPhone(quint64 phone, MainStep step);
    // Loads the selected phone when it is ready and not loaded yet; forgets its
    // figures when it is not ready.
    void loadSelected();
    void applyDevices(const QString& listing);
    QList<AndroidDevice> dedupe(const QList<AndroidDevice>& devices);
    void lookUpHardwareSerial(const QString& serial);
    void usbChanged();
    void poll(bool on);
    QString phoneKey(const QString& serial) const;
    void finishSearch(const QList<WirelessPhone>& found, bool tooOld);
    // Marks the tool too old for wireless debugging when it did not know the command.
    void noteTooOld(const Output& out);
    // A look setting's command and the text of its success.
    void shell(const QString& command, const QString& done);

    Services m_services;

    std::optional<QString> m_adb;
    QList<AndroidDevice> m_devices;
    std::optional<QString> m_serial;
    std::optional<AndroidInfo> m_info;
    QString m_path = QStringLiteral("/sdcard");
    AndroidListing m_files;
    bool m_listing = false;
    QStringList m_packages;
    std::optional<QString> m_busy;
    std::optional<Message> m_message;
    bool m_downloading = false;
    QList<AndroidShortcut> m_shortcuts;
    QList<WirelessPhone> m_wirelessPhones;
    bool m_searching = false;
    bool m_searched = false;
    // Follow-ups of searches asked for while one ran, run when it ends.
    std::vector<std::function<void()>> m_afterSearch;
    QHash<QString, QString> m_knownModels;
    QHash<QString, QString> m_hardwareSerial;
    // Network serials whose hardware-serial lookup failed; tried again at the next
    // USB event, when the phone may have come back by cable.
    QSet<QString> m_failedLookups;
    std::optional<AndroidLook> m_look;
    std::unique_ptr<UsbWatch> m_usbWatch;
    QStringList m_usbPhones;
    std::unique_ptr<QObject> m_timer;
    std::optional<QString> m_loadedSerial;
    // Counts phone changes: an answer is for the phone of its own count.
    quint64 m_phone = 0;
    // The tool answered the wireless search that it knows no such command.
    bool m_wirelessTooOld = false;
    // Counts listings: only the newest one started may show its folder.
    quint64 m_listings = 0;
    std::unique_ptr<AdbDownload> m_download;
};

Q_DECLARE_METATYPE(AndroidDevice)
