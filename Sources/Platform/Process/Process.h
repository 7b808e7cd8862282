#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Starting a child process from an argument vector: no shell, standard input from
// the null device, both outputs read to their end without stalling the child.
namespace Process {

struct Result {
    bool started = false;  // false when the program could not be started at all
    int startError = 0;    // the errno of a failed start
    bool timedOut = false; // the child outlived Options::timeLimitMs and was killed
    bool stopped = false;  // Options::stopFd became readable and the child was killed
    int exitStatus = -1;   // exit code, or 128 + signal number when killed by a signal
    QByteArray out;
    QByteArray err;
};

struct Options {
    bool captureErr = false;         // false: standard error goes to the null device
    QMap<QString, QString> extraEnv; // merged over the inherited environment
    // When set, the child's whole environment ("NAME=value"): nothing of ours is passed on.
    std::optional<QStringList> environment;
    QString workingDirectory;
    QByteArray input; // written to standard input when not empty
    // When not negative (and `input` is empty), the child's standard input is this
    // descriptor, read from where it stands. The descriptor is the caller's.
    int inputFd = -1;
    int timeLimitMs = 0; // > 0: the child is killed once it has run this long
    // With captureErr: called with each piece of standard error as it arrives, on
    // the calling thread; the pieces are still gathered in Result::err.
    std::function<void(QByteArrayView)> onErr;
    // When not negative, standard output goes straight to this descriptor (a file the
    // caller opened) instead of into Result::out.
    int outFd = -1;
    // When set, standard output is handed over piece by piece as it arrives, on the
    // calling thread, and not gathered in Result::out: a child that reports events
    // until it is stopped would otherwise fill memory.
    std::function<void(QByteArrayView)> onOut;
    // When not negative, a descriptor that turns readable when the caller wants the
    // child gone (an eventfd, a pipe's reading end): the child is killed and run()
    // returns. The descriptor is the caller's; it is only polled.
    int stopFd = -1;
    // When set, asked on the calling thread after every piece of output and at least
    // every `checkMs` while the child runs; false ends the child as `stopFd` does
    // (Result::stopped). For limits that depend on what the child has done so far.
    std::function<bool()> keepWaiting;
    int checkMs = 1000;
};

Result run(const QString& program, const QStringList& args, const Options& options = {});

// What a program that refuses its arguments returns: exit status 1 and the
// message on standard error (for the tools answered in this process).
Result refusal(const QByteArray& message);

} // namespace Process
