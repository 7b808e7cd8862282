#include "X11ClipboardReader.h"

#include "Pools.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

struct X11ClipboardReader::Job {
    Pasteboard::Request request;
    Pasteboard::Done done; // main thread only
    // Written to end the read: the reading thread waits on it beside the server.
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> cancelled{false};
    // Grows when the read begins and each time the server sends anything.
    std::atomic<quint64> heard{0};
    std::atomic<bool> finished{false};
    quint64 heardAtLastLook = 0; // main thread only

    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job()
    {
        if (wake >= 0)
            close(wake);
    }
    void cancel()
    {
        cancelled = true;
        const quint64 one = 1;
        if (wake >= 0)
            (void)!write(wake, &one, sizeof one);
    }
};

namespace {

// Reads run one at a time, so a single transfer at most is held in memory. The
// thread only waits on the server, never computes: it is not one of the task pool's.
QThreadPool& readers()
{
    static QThreadPool& pool = Pools::make(1);
    return pool;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// What asking the owner for one target gave.
struct Transfer {
    enum class State { absent, read, tooLarge, failed } state = State::absent;
    QByteArray bytes;
};

// One read's connection to the server.
class SelectionSession {
public:
    SelectionSession(const QByteArray& display, X11ClipboardReader::Job& job)
        : m_job(job)
    {
        int screen = 0;
        m_c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (; screen > 0 && roots.rem; --screen)
            xcb_screen_next(&roots);
        if (!roots.rem)
            return;
        const char* names[] = {"CLIPBOARD", "TARGETS", "INCR", "QUELDA_CLIPBOARD_READ"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(m_c, 0, uint16_t(std::strlen(names[i])), names[i]);
        xcb_atom_t* atoms[] = {&m_clipboard, &m_targets, &m_incr, &m_property};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const auto reply = await<xcb_intern_atom_reply_t>(cookies[i].sequence);
            if (!reply)
                return;
            *atoms[i] = reply->atom;
        }
        m_root = roots.data->root;
    }
    ~SelectionSession()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    SelectionSession(const SelectionSession&) = delete;
    SelectionSession& operator=(const SelectionSession&) = delete;

    bool ok() const { return m_root != XCB_WINDOW_NONE; }
    xcb_atom_t targets() const { return m_targets; }

    // The names of atoms, in their order; absent when the read must end.
    std::optional<std::vector<QByteArray>> names(const std::vector<xcb_atom_t>& atoms)
    {
        std::vector<unsigned int> asked;
        for (const xcb_atom_t atom : atoms)
            asked.push_back(xcb_get_atom_name(m_c, atom).sequence);
        std::vector<QByteArray> names;
        for (const unsigned int sequence : asked) {
            const auto reply = await<xcb_get_atom_name_reply_t>(sequence);
            if (!reply && (m_job.cancelled || xcb_connection_has_error(m_c)))
                return std::nullopt;
            names.push_back(
                reply ? QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                      : QByteArray());
        }
        return names;
    }

    // Asks the owner for `target` and takes at most `bound` bytes of it. Past the
    // bound, the transfer is given up: with `cutAtBound` the first `bound` bytes
    // are kept, otherwise nothing (tooLarge), decided by the size announced
    // before anything is sent when the owner announces one.
    Transfer convert(xcb_atom_t target, qsizetype bound, bool cutAtBound)
    {
        Transfer t;
        // A window for each transfer: destroying it when the transfer ends, or is
        // given up, tells an owner sending in chunks to stop, and nothing of one
        // transfer reaches the next.
        const xcb_window_t window = xcb_generate_id(m_c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const struct Destroy {
            xcb_connection_t* c;
            xcb_window_t window;
            ~Destroy()
            {
                xcb_destroy_window(c, window);
                xcb_flush(c);
            }
        } destroy{m_c, window};
        xcb_convert_selection(m_c, window, m_clipboard, target, m_property, XCB_CURRENT_TIME);

        xcb_atom_t property = XCB_ATOM_NONE;
        for (;;) {
            const auto event = nextEvent();
            if (!event)
                return {Transfer::State::failed, {}};
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify->requestor == window) {
                property = notify->property;
                break;
            }
        }
        // The owner refused.
        if (property == XCB_ATOM_NONE)
            return t;
        const std::optional<Property> head = read(window, property, 0, false);
        if (!head)
            return {Transfer::State::failed, {}};
        if (head->type == XCB_ATOM_NONE)
            return t;
        if (head->type != m_incr) {
            if (head->size > quint64(bound) && !cutAtBound)
                return {Transfer::State::tooLarge, {}};
            std::optional<Property> whole = read(window, property, bound, true);
            if (!whole)
                return {Transfer::State::failed, {}};
            return {Transfer::State::read, std::move(whole->bytes)};
        }

        // In chunks. The size the owner announces is the least it will send.
        const std::optional<Property> announced = read(window, property, 4, false);
        if (!announced)
            return {Transfer::State::failed, {}};
        quint32 least = 0;
        if (announced->bytes.size() == 4)
            std::memcpy(&least, announced->bytes.constData(), 4);
        if (least > quint64(bound) && !cutAtBound)
            return {Transfer::State::tooLarge, {}};
        // Deleting the announcement asks for the first chunk, deleting a chunk for
        // the next; an empty chunk is the end.
        xcb_delete_property(m_c, window, property);
        t.state = Transfer::State::read;
        for (;;) {
            const auto event = nextEvent();
            if (!event)
                return {Transfer::State::failed, {}};
            const auto* note = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || note->window != window || note->atom != property
                || note->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            const qsizetype room = bound - t.bytes.size();
            std::optional<Property> chunk = read(window, property, room, true);
            if (!chunk)
                return {Transfer::State::failed, {}};
            // The notice of a value already taken.
            if (chunk->type == XCB_ATOM_NONE)
                continue;
            if (chunk->size == 0)
                return t;
            if (chunk->size > quint64(room) && !cutAtBound)
                return {Transfer::State::tooLarge, {}};
            t.bytes += chunk->bytes;
            if (chunk->size > quint64(room))
                return t;
        }
    }

private:
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
        quint64 size = 0; // the whole value's, however much was read
    };

    // At most `limit` bytes of the window's property, a piece at a time, and its
    // whole size. Read whole with `remove`, it is deleted. Absent when the read must
    // end.
    std::optional<Property> read(xcb_window_t window, xcb_atom_t property, qsizetype limit, bool remove)
    {
        constexpr qsizetype piece = 1 << 20;
        Property p;
        quint32 offset = 0; // in 32-bit units, as the protocol counts
        for (;;) {
            const qsizetype room = limit - p.bytes.size();
            const auto units = uint32_t((std::min(piece, room) + 3) / 4);
            const auto reply = await<xcb_get_property_reply_t>(
                xcb_get_property(m_c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, units).sequence);
            if (!reply)
                return std::nullopt;
            const qsizetype length = xcb_get_property_value_length(reply.get());
            if (offset == 0) {
                p.type = reply->type;
                p.size = quint64(length) + reply->bytes_after;
            }
            if (reply->type == XCB_ATOM_NONE)
                return p;
            p.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), std::min(length, room));
            if (reply->bytes_after == 0 || length == 0 || p.bytes.size() >= limit)
                return p;
            offset += uint32_t(length / 4);
        }
    }

    // Waits for the reply to a request; null when it failed or the read must end.
    template <typename Reply>
    Owned<Reply> await(unsigned int sequence)
    {
        xcb_flush(m_c);
        for (;;) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(m_c, sequence, &reply, &error)) {
                std::free(error);
                return Owned<Reply>(static_cast<Reply*>(reply));
            }
            if (!sleep())
                return nullptr;
        }
    }

    // The next event; null when the read must end.
    Owned<xcb_generic_event_t> nextEvent()
    {
        xcb_flush(m_c);
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(m_c))
                return Owned<xcb_generic_event_t>(event);
            if (!sleep())
                return nullptr;
        }
    }

    // Waits until the server sends something or the read is ended; false for the
    // latter, and when the connection broke.
    bool sleep()
    {
        if (m_job.cancelled || xcb_connection_has_error(m_c))
            return false;
        pollfd fds[2] = {{xcb_get_file_descriptor(m_c), POLLIN, 0}, {m_job.wake, POLLIN, 0}};
        int n = 0;
        do
            n = ::poll(fds, 2, -1);
        while (n < 0 && errno == EINTR);
        if (n < 0 || m_job.cancelled)
            return false;
        if (fds[0].revents)
            ++m_job.heard;
        return true;
    }

    X11ClipboardReader::Job& m_job;
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

// The owner's targets as the formats Qt reports for them: the string types as
// "text/plain", the others by name, without the protocol's own.
QStringList formatsOf(const std::vector<QByteArray>& names)
{
    static const QByteArrayList protocol = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};
    static const QByteArrayList strings = {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"};
    QStringList formats;
    for (const QByteArray& name : names) {
        if (name.isEmpty() || protocol.contains(name))
            continue;
        const QString format = strings.contains(name) ? QStringLiteral("text/plain") : QString::fromLatin1(name);
        if (!formats.contains(format))
            formats.append(format);
    }
    return formats;
}

// Reads what the request asks for; empty when the read was ended or failed.
Pasteboard::Snapshot readClipboard(const QByteArray& display, X11ClipboardReader::Job& job)
{
    SelectionSession session(display, job);
    if (!session.ok())
        return {};
    const Transfer list = session.convert(session.targets(), X11ClipboardReader::maxTargets * 4, true);
    if (list.state == Transfer::State::failed)
        return {};
    std::vector<xcb_atom_t> offered(std::size_t(list.bytes.size() / 4));
    std::memcpy(offered.data(), list.bytes.constData(), offered.size() * 4);
    const std::optional<std::vector<QByteArray>> names = session.names(offered);
    if (!names)
        return {};
    const auto atomOf = [&](const QByteArray& name) {
        const auto found = std::find(names->begin(), names->end(), name);
        return found == names->end() ? xcb_atom_t(XCB_ATOM_NONE) : offered[std::size_t(found - names->begin())];
    };

    const Pasteboard::Request& request = job.request;
    Pasteboard::Snapshot snapshot;
    snapshot.types = formatsOf(*names);
    if (const xcb_atom_t hint = atomOf("x-kde-passwordManagerHint")) {
        const Transfer said = session.convert(hint, 64, true);
        if (said.state == Transfer::State::failed)
            return {};
        if (said.bytes.trimmed() == "secret")
            snapshot.types.append(QLatin1String(Pasteboard::concealedType));
    }
    if (std::any_of(snapshot.types.cbegin(), snapshot.types.cend(),
                    [&request](const QString& t) { return request.stopTypes.contains(t); }))
        return snapshot;

    // One byte past each bound tells a cut from a value that just fits.
    if (const xcb_atom_t uris = atomOf("text/uri-list")) {
        Transfer got = session.convert(uris, request.uriListBytes + 1, true);
        if (got.state == Transfer::State::failed)
            return {};
        snapshot.uriList = std::move(got.bytes);
        snapshot.uriListCut = Pasteboard::cutUriList(snapshot.uriList, request.uriListBytes);
    }
    for (const QByteArray& name : {QByteArray("UTF8_STRING"), QByteArray("text/plain;charset=utf-8"),
                                   QByteArray("text/plain"), QByteArray("STRING")}) {
        const xcb_atom_t atom = atomOf(name);
        if (!atom)
            continue;
        Transfer got = session.convert(atom, request.textBytes + 1, true);
        if (got.state == Transfer::State::failed)
            return {};
        if (got.state != Transfer::State::read)
            continue;
        snapshot.textCut = got.bytes.size() > request.textBytes;
        got.bytes.truncate(request.textBytes);
        // STRING is Latin-1 by the protocol's rule.
        snapshot.text = name == "STRING" ? QString::fromLatin1(got.bytes) : QString::fromUtf8(got.bytes);
        break;
    }

    if (Pasteboard::namesLocalFile(snapshot.uriList) || (snapshot.text && !snapshot.text->isEmpty()))
        return snapshot;
    // Asked here, on the reading thread: the first asking loads every image plugin
    // from disk.
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QByteArrayList pictures;
    for (const QByteArray& name : *names) {
        if (name.startsWith("image/") && readable.contains(name) && !pictures.contains(name))
            pictures.append(name);
    }
    // PNG first: it loses nothing, and every owner of a picture offers it.
    std::stable_partition(pictures.begin(), pictures.end(), [](const QByteArray& t) { return t == "image/png"; });
    for (const QByteArray& name : std::as_const(pictures)) {
        Transfer got = session.convert(atomOf(name), request.pictureBytes, false);
        if (got.state == Transfer::State::failed)
            return {};
        // Too large as PNG is too large in any form the history could keep.
        if (got.state == Transfer::State::tooLarge)
            break;
        if (!got.bytes.isEmpty()) {
            snapshot.picture.encoded = std::move(got.bytes);
            break;
        }
    }
    return snapshot;
}

// Ends the read when a whole time limit passed without a word from the server.
void watchJob(const std::shared_ptr<X11ClipboardReader::Job>& job, const X11ClipboardReader::Later& later)
{
    later(X11ClipboardReader::waitLimitMs, [job, later] {
        if (job->finished)
            return;
        const quint64 heard = job->heard;
        // A read still waiting behind another has not begun to wait for its owner.
        if (heard != 0 && heard == job->heardAtLastLook) {
            job->cancel();
            return;
        }
        job->heardAtLastLook = heard;
        watchJob(job, later);
    });
}

} // namespace

X11ClipboardReader::X11ClipboardReader(QByteArray display, Later later)
    : m_display(std::move(display))
    , m_later(std::move(later))
{
}

X11ClipboardReader::~X11ClipboardReader()
{
    cancelAll();
}

void X11ClipboardReader::cancelAll()
{
    for (const std::weak_ptr<Job>& weak : m_jobs) {
        if (const std::shared_ptr<Job> job = weak.lock())
            job->cancel();
    }
    m_jobs.clear();
}

void X11ClipboardReader::read(const Pasteboard::Request& request, Pasteboard::Done done)
{
    auto job = std::make_shared<Job>();
    job->request = request;
    job->done = std::move(done);
    std::erase_if(m_jobs, [](const std::weak_ptr<Job>& weak) { return weak.expired(); });
    m_jobs.push_back(job);
    readers().start([job, display = m_display] {
        ++job->heard;
        Pasteboard::Snapshot snapshot;
        if (!job->cancelled && job->wake >= 0)
            snapshot = readClipboard(display, *job);
        if (job->cancelled)
            snapshot = {};
        job->finished = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, snapshot = std::move(snapshot)]() mutable {
                if (const Pasteboard::Done done = std::exchange(job->done, nullptr))
                    done(std::move(snapshot));
            },
            Qt::QueuedConnection);
    });
    watchJob(job, m_later);
}
