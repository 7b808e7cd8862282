#pragma once

#include "EmulatedCameraStore.h"
#include "Fixture.h"
#include "IPhoneManager.h"
#include "PhoneTools.h"
#include "Pools.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <memory>

// The camera store of a test: device folders under the fixture's system root, each
// with its state, media files and the answers of the information tool, and that
// tool.
class CameraStore {
public:
    explicit CameraStore(const Fixture& f)
        : m_fixture(f)
        , m_folder(f.inRoot("/var/db/ImageCapture/Devices"))
    {
        QDir().mkpath(m_folder);
    }

    QString folder() const { return m_folder; }
    QString device(const QString& id) const { return m_folder + u'/' + id; }

    // A device folder with its state.
    QString add(const QString& id, const QJsonObject& state) const
    {
        setState(id, state);
        return device(id);
    }
    void setState(const QString& id, const QJsonObject& state) const
    {
        Fixture::write(device(id) + "/state.json", QJsonDocument(state).toJson());
    }
    void remove(const QString& id) const { QDir(device(id)).removeRecursively(); }

    // Media files: real pictures made here, or stubs of any bytes.
    QString jpeg(const QString& id, const QString& name, QSize size = {64, 48}, QColor color = Qt::darkCyan) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = device(id) + u'/' + name;
        QDir().mkpath(device(id));
        image.save(path, name.endsWith(".PNG", Qt::CaseInsensitive) ? "PNG" : "JPEG");
        return path;
    }
    QString stub(const QString& id, const QString& name, const QByteArray& bytes = "stub") const
    {
        return Fixture::write(device(id) + u'/' + name, bytes);
    }

    // What the information tool prints for the device in a domain ("" for the general run).
    void info(const QString& id, const QString& domain, const QByteArray& text, int status = 0) const
    {
        const QString base = device(id) + "/ideviceinfo/" + (domain.isEmpty() ? QStringLiteral("general") : domain);
        Fixture::write(base + ".txt", text);
        Fixture::write(base + ".status", QByteArray::number(status));
    }

    // Installs the store's information tool at a tool path of the system root,
    // logging its arguments, one run a line.
    void installInfoTool(const QString& toolPath = "/usr/local/bin/ideviceinfo") const
    {
        m_fixture.fakeTool(toolPath,
                           "echo \"$*\" >> '" + m_folder.toLocal8Bit()
                               + "/../ideviceinfo.log'\n"
                                 "exec /bin/sh '" QUELDA_SOURCE_DIR
                                 "/Sources/Platform/ImageCapture/emulated-ideviceinfo' \"$@\"");
    }
    QStringList infoRuns() const
    {
        QFile f(m_folder + "/../ideviceinfo.log");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    const Fixture& m_fixture;
    QString m_folder;
};

inline QJsonObject phone(const QString& name, const QString& kind = "iPhone")
{
    return QJsonObject{{"name", name}, {"kind", kind}};
}

// A manager over the test's camera store, folders it would open recorded.
struct IPhoneWorld {
    Fixture fixture;
    CameraStore store{fixture};
    EmulatedCameraStore* backend = nullptr;
    QStringList opened;
    std::unique_ptr<IPhoneManager> manager;

    IPhoneWorld()
    {
        IPhoneManager::Services services;
        auto emulated = std::make_unique<EmulatedCameraStore>(store.folder());
        backend = emulated.get();
        services.backends.push_back(std::move(emulated));
        services.openFolder = [this](const QString& folder) { opened.append(folder); };
        manager = std::make_unique<IPhoneManager>(std::move(services));
    }

    ~IPhoneWorld()
    {
        settle();
        manager.reset();
        settle();
    }

    // Lets every background job finish and delivers what it handed back.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            Pools::tasks().waitForDone();
            PhoneTools::pool().waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // Reads the store again and lets every consequence arrive.
    void sync()
    {
        backend->rescan();
        settle();
    }

    // The device listed under this name.
    CameraDevicePtr named(const QString& name) const
    {
        for (const CameraDevicePtr& d : manager->cameras()) {
            if (d->name() == name)
                return d;
        }
        return nullptr;
    }

    QStringList cameraNames() const
    {
        QStringList names;
        for (const CameraDevicePtr& d : manager->cameras())
            names.append(d->name().value_or("(none)"));
        return names;
    }

    QString currentName() const
    {
        return manager->current() ? manager->current()->name().value_or("(none)") : QString();
    }
};
