#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Starting a child process from an argument vector: no shell, standard input from
// the null device, both outputs read to their end without stalling the child.
namespace Process {

struct Result {
    bool started = false;   // false when the program could not be started at all
    int startError = 0;     // the errno of a failed start
    bool timedOut = false;  // the child outlived Options::timeLimitMs and was killed
    int exitStatus = -1;    // exit code, or 128 + signal number when killed by a signal
    QByteArray out;
    QByteArray err;
};

struct Options {
    bool captureErr = false;            // false: standard error goes to the null device
    QMap<QString, QString> extraEnv;    // merged over the inherited environment
    QString workingDirectory;
    QByteArray input;                   // written to standard input when not empty
    int timeLimitMs = 0;                // > 0: the child is killed once it has run this long
};

Result run(const QString& program, const QStringList& args, const Options& options = {});

} // namespace Process
