#pragma once

#include "Fixture.h"
#include "Pools.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

// ps, lsof and nettop in the fixture's system root, printing what each test sets
// (lsof: "<name>.udp" when asked for UDP) and counting their runs; a tool can be
// held until the test lets it finish.
struct FakeTools {
    Fixture& fx;
    QString dir;

    explicit FakeTools(Fixture& f)
        : fx(f)
        , dir(f.base() + "/tools")
    {
        Fixture::mkdir(dir);
        tool("/bin/ps", "ps");
        tool("/usr/sbin/lsof", "lsof");
        tool("/usr/bin/nettop", "nettop");
    }
    // A test that stops early never leaves a tool waiting.
    ~FakeTools()
    {
        for (const char* name : {"ps", "lsof", "nettop"})
            release(name);
    }

    void tool(const QString& path, const QString& name)
    {
        const QByteArray d = dir.toUtf8();
        fx.fakeTool(path,
                    "echo run >> '" + d + "/" + name.toUtf8()
                        + ".runs'\n"
                          "while [ -e '"
                        + d + "/" + name.toUtf8()
                        + ".hold' ]; do sleep 0.02; done\n"
                          "case \"$*\" in *UDP*) cat '"
                        + d + "/" + name.toUtf8()
                        + ".udp' ;;"
                          " *) cat '"
                        + d + "/" + name.toUtf8() + ".out' ;; esac 2>/dev/null\n");
    }
    void print(const QString& name, const QByteArray& text, const QString& suffix = "out")
    {
        Fixture::write(dir + "/" + name + "." + suffix, text);
    }
    void hold(const QString& name) { Fixture::write(dir + "/" + name + ".hold"); }
    void release(const QString& name) { QFile::remove(dir + "/" + name + ".hold"); }
    int runs(const QString& name) const
    {
        QFile f(dir + "/" + name + ".runs");
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
};

// Waits for every reader the models started, so none outlives its fixture.
struct Drain {
    ~Drain() { Pools::tasks().waitForDone(); }
};
