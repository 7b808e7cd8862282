#pragma once

#include "DirWalker.h"
#include "Workers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// One tree's folders, listed by several threads at once. Folders still to be listed
// wait on one stack shared by the caller and the helpers it takes while more folders
// wait than threads run and the budget has one free, so a tree whose weight sits in
// one deep branch is shared out as well as a broad one; a helper leaves, giving its
// thread back, as soon as nothing waits. A waiting folder is its parent and its name:
// the parent stays open until the last of its sub-folders has been opened relative
// to it, so no path is built or looked up again, and the walk keeps about one folder
// open per level and thread. Links are never followed, a folder that cannot be
// opened is left out, and a kernel pseudo file system mounted below the root is not
// entered. Besides folders, a lister may share out batches of a folder's files, so
// that one folder of thousands of files is handled by every thread too.
//
// What a walk does with a folder is up to its lister. Every thread that takes part
// makes one of its own with makeLister() (the caller first), calls
//     void list(int fd, const Tag& tag, ParallelWalk::Below<Tag>& below)
// for each folder it takes, which reads the open folder and names in `below` the
// sub-folders to enter, each with the tag its own listing will be given (a path, a
// number, or nothing), and destroys it when the thread leaves the walk, on that
// thread, before run() returns: a lister hands over what it gathered there. A lister
// that shares files with below.share() also has
//     void files(int fd, std::string_view names)
// which any thread's lister is given a shared batch through: the folder, still open,
// and the names, each ended by a zero byte.
namespace ParallelWalk {

template <typename Tag>
class Below {
public:
    void add(std::string_view name, Tag tag)
    {
        m_names.append(name);
        m_names.push_back(0);
        m_tags.push_back(std::move(tag));
    }

    // Offers the listed folder's files `names` (each ended by a zero byte) to the
    // walk's threads at once, while the listing goes on; the folder stays open until
    // the batch has been handled.
    void share(std::string&& names) { m_share(std::move(names)); }

private:
    template <typename, typename>
    friend class Walk;
    std::string m_names; // each ended by a zero byte
    std::vector<Tag> m_tags;
    std::function<void(std::string&&)> m_share;
};

template <typename Tag, typename MakeLister>
class Walk : public std::enable_shared_from_this<Walk<Tag, MakeLister>> {
public:
    // Takes over the root's descriptor.
    Walk(int root, dev_t device, Tag rootTag, MakeLister makeLister)
        : m_root(root)
        , m_rootDevice(device)
        , m_rootTag(std::move(rootTag))
        , m_makeLister(std::move(makeLister))
    {
        m_waiting.push_back({nullptr, 0, 0, nullptr});
    }

    void run()
    {
        work(false);
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_helpers == 0; });
    }

private:
    // A listed folder still in use: by the thread listing it, by each of its
    // sub-folders not yet opened relative to it and by each shared batch of its files
    // not yet handled. The last of them closes it.
    struct Parent {
        int fd;
        dev_t device;
        std::atomic<int> users;
        Below<Tag> below; // complete before any sub-folder is offered
    };
    // A sub-folder to list or a batch of files to hand to a lister.
    struct Waiting {
        Parent* parent;     // null for the root
        uint32_t name;      // where its name starts in the parent's names
        uint32_t tag;       // its tag among the parent's
        std::string* files; // a batch of the parent's files instead
    };

    void work(bool helper)
    {
        {
            auto lister = m_makeLister();
            while (takeAndList(helper, lister)) {}
        }
        if (helper) {
            std::lock_guard lock(m_mutex);
            --m_helpers;
            m_wake.notify_all();
        }
    }

    // Lists one waiting folder or hands one batch of files to the lister; false once
    // this thread is to leave.
    template <typename Lister>
    bool takeAndList(bool helper, Lister& lister)
    {
        Waiting next{};
        {
            std::unique_lock lock(m_mutex);
            while (m_waiting.empty()) {
                if (helper || m_listing == 0) {
                    m_wake.notify_all();
                    return false;
                }
                m_wake.wait(lock);
            }
            next = m_waiting.back();
            m_waiting.pop_back();
            ++m_listing;
        }
        if (next.files) {
            if constexpr (requires { lister.files(0, std::string_view()); })
                lister.files(next.parent->fd, std::string_view(*next.files));
            delete next.files;
            release(next.parent);
        } else {
            list(next, lister);
        }
        std::lock_guard lock(m_mutex);
        --m_listing;
        m_wake.notify_all();
        return true;
    }

    // Opens a waiting folder, has the lister list it and offers its sub-folders.
    template <typename Lister>
    void list(Waiting& next, Lister& lister)
    {
        dev_t device = m_rootDevice;
        Tag tag = next.parent ? std::move(next.parent->below.m_tags[next.tag]) : m_rootTag;
        const int fd = next.parent ? enter(next, &device) : m_root;
        if (fd < 0)
            return;
        // Made once the folder is to stay open for others: a shared batch or a sub-folder.
        Parent* parent = nullptr;
        auto keep = [&] {
            if (!parent)
                parent = new Parent{fd, device, {1}, {}};
            return parent;
        };
        Below<Tag> below;
        below.m_share = [&](std::string&& names) {
            Parent* folder = keep();
            ++folder->users;
            auto* batch = new std::string(std::move(names));
            std::lock_guard lock(m_mutex);
            offer({folder, 0, 0, batch});
            m_wake.notify_all(); // the caller may wait for work while this folder is listed
        };
        lister.list(fd, std::as_const(tag), below);
        below.m_share = nullptr;
        if (below.m_tags.empty() && !parent) {
            close(fd);
            return;
        }
        keep()->users += int(below.m_tags.size());
        parent->below = std::move(below);
        {
            std::lock_guard lock(m_mutex);
            const std::string& names = parent->below.m_names;
            uint32_t at = 0;
            for (uint32_t i = 0; i < parent->below.m_tags.size(); ++i) {
                offer({parent, at, i, nullptr});
                at += uint32_t(std::strlen(&names[at])) + 1;
            }
        }
        release(parent);
    }

    // Puts work on the stack and takes a helper for each item waiting beyond one per
    // running thread (the caller and each helper) while the budget has one. Called
    // with the mutex held.
    void offer(const Waiting& work)
    {
        m_waiting.push_back(work);
        while (m_waiting.size() > size_t(m_helpers) + 1
               && Workers::startOne([self = this->shared_from_this()] { self->work(true); }))
            ++m_helpers;
    }

    static void release(Parent* parent)
    {
        if (--parent->users == 0) {
            close(parent->fd);
            delete parent;
        }
    }

    // Opens a waiting sub-folder and lets go of its parent; -1 when the folder cannot
    // be opened or is a kernel pseudo file system mounted there.
    static int enter(const Waiting& folder, dev_t* device)
    {
        Parent* parent = folder.parent;
        const int fd =
            openat(parent->fd, &parent->below.m_names[folder.name], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const dev_t parentDevice = parent->device;
        release(parent);
        if (fd < 0)
            return -1;
        struct stat own {};
        if (fstat(fd, &own) != 0 || (own.st_dev != parentDevice && DirWalker::isPseudoFileSystem(fd))) {
            close(fd);
            return -1;
        }
        *device = own.st_dev;
        return fd;
    }

    const int m_root;
    const dev_t m_rootDevice;
    const Tag m_rootTag;
    MakeLister m_makeLister;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Waiting> m_waiting;
    int m_helpers = 0; // helpers started and not yet left
    int m_listing = 0;
};

// Walks the tree below the open folder `root` (its descriptor is taken over; it is
// on `device`), whose own listing gets `rootTag`, and returns when every folder has
// been listed and every lister destroyed.
template <typename Tag, typename MakeLister>
void run(int root, dev_t device, Tag rootTag, MakeLister makeLister)
{
    std::make_shared<Walk<Tag, MakeLister>>(root, device, std::move(rootTag), std::move(makeLister))->run();
}

} // namespace ParallelWalk
