// tccutil as the clean-up of privacy records uses it:
//   tccutil reset <service|All> <bundle identifier>
// deletes the identifier's rows from the user's permission database and, run as
// root (in an administrator script), from the system's. The same program answers
// for the tool's macOS path through the tools table.

#include "PrivacyDatabase.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const int status = PrivacyDatabase::tccutil(args, &error);
    if (status != 0)
        std::fprintf(stderr, "tccutil: %s\n", error.toLocal8Bit().constData());
    else
        std::printf("Successfully reset %s approval status for %s\n", argv[2], argv[3]);
    return status;
}
