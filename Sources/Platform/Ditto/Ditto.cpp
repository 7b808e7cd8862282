#include "Ditto.h"

#include "Tools.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

#include <cstdio>
#include <cstdlib>

namespace Ditto {

namespace {

Process::Result failure(int status, const QByteArray& message)
{
    Process::Result r;
    r.started = true;
    r.exitStatus = status;
    r.err = message;
    return r;
}

} // namespace

Process::Result run(const QStringList& args, const Process::Options& options)
{
    bool create = false, zip = false, keepParent = false;
    QStringList operands;
    for (const QString& a : args) {
        if (a == QLatin1String("-c"))
            create = true;
        else if (a == QLatin1String("-k"))
            zip = true;
        else if (a == QLatin1String("--keepParent"))
            keepParent = true;
        else if (a.startsWith(u'-'))
            return failure(64, "ditto: unsupported option " + a.toUtf8() + '\n');
        else
            operands.append(a);
    }
    if (!create || !zip || operands.size() != 2)
        return failure(64, "usage: ditto -c -k [--keepParent] src archive\n");

    const QFileInfo source(QDir::cleanPath(operands[0]));
    const QFileInfo archive(QDir::cleanPath(operands[1]));
    if (!source.isDir() || source.isSymLink())
        return failure(1, "ditto: source is not a folder\n");

    // zip adds to an archive that already exists, so it writes into a fresh private
    // folder beside the target and the result replaces the target in one rename.
    QByteArray scratchTemplate = QFile::encodeName(archive.absolutePath() + QStringLiteral("/.ditto-XXXXXX"));
    if (!mkdtemp(scratchTemplate.data()))
        return failure(1, "ditto: cannot write beside the archive\n");
    const QString scratch = QFile::decodeName(scratchTemplate);
    const QString partial = scratch + QStringLiteral("/archive.zip");

    Process::Options zipOptions = options;
    zipOptions.captureErr = true;
    QStringList zipArgs{QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-y"), partial};
    if (keepParent) {
        zipOptions.workingDirectory = source.absolutePath();
        zipArgs.append(source.fileName());
    } else {
        zipOptions.workingDirectory = source.absoluteFilePath();
        zipArgs.append(QStringLiteral("."));
    }
    Process::Result r = Tools::run(QStringLiteral("/usr/bin/zip"), zipArgs, zipOptions);
    if (r.started && r.exitStatus == 0) {
        if (std::rename(QFile::encodeName(partial).constData(),
                        QFile::encodeName(archive.absoluteFilePath()).constData())
            != 0)
            r = failure(1, "ditto: cannot move the archive into place\n");
    } else if (!r.started) {
        r = failure(1, "ditto: the zip tool is missing\n");
    }
    QDir(scratch).removeRecursively();
    if (!options.captureErr)
        r.err.clear();
    return r;
}

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Tools::Entry e;
        e.kind = Tools::Entry::Kind::Emulated;
        e.emulation = &Ditto::run;
        Tools::set(QStringLiteral("/usr/bin/ditto"), std::move(e));
    });
}

} // namespace Ditto
