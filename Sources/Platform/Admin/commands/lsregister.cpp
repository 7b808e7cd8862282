// lsregister as the clean-up of privacy records uses it, on the application
// database of the LaunchServices stand-in:
//   lsregister -f <bundle>   registers the bundle folder, so its identifier resolves
//   lsregister -u <bundle>   forgets it
// The same program answers for the tool's macOS path (the tools table points there)
// and inside administrator scripts, which name it by that path.

#include "LaunchServices.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const int status = LaunchServices::lsregister(args, &error);
    if (status != 0)
        std::fprintf(stderr, "lsregister: %s\n", error.toLocal8Bit().constData());
    return status;
}
