#include "Firewall.h"

#include "Roots.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace Firewall {

namespace {

// Each question gets a connection of its own name, so threads never share one.
QAtomicInt connections;

bool firewalldRuns()
{
    const QString socket = Roots::system(QStringLiteral("/run/dbus/system_bus_socket"));
    if (!QFile::exists(socket))
        return false;
    const QString name = QStringLiteral("quelda-firewall-%1").arg(connections.fetchAndAddRelaxed(1));
    bool runs = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + socket, name);
        if (bus.isConnected()) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                QStringLiteral("org.fedoraproject.FirewallD1"), QStringLiteral("/org/fedoraproject/FirewallD1"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QStringLiteral("org.fedoraproject.FirewallD1") << QStringLiteral("state");
            // A bus that does not answer must not hold up the security review.
            const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                runs = reply.arguments().first().value<QDBusVariant>().variant().toString() == QLatin1String("RUNNING");
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return runs;
}

// One chain of an nftables table: whether its base chain hooks into input, its
// policy drops, and the statements of its rules.
struct Chain {
    bool inputHook = false;
    bool dropPolicy = false;
    QList<QStringList> rules;
};

// The words of a text without its comments ("#" to the end of the line, outside a
// quoted string), each brace and each ";" a word of its own, a line end a ";".
QStringList nftWords(const QString& text)
{
    QStringList words;
    QString word;
    bool quoted = false;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            word += c;
            quoted = c != u'"';
            continue;
        }
        if (c == u'#') {
            while (i + 1 < text.size() && text[i + 1] != u'\n')
                ++i;
        } else if (c == u'"') {
            word += c;
            quoted = true;
        } else if (c == u'{' || c == u'}' || c == u';' || c == u'\n') {
            flush();
            words.append(c == u'\n' ? QStringLiteral(";") : QString(c));
        } else if (c.isSpace()) {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    return words;
}

// The chains of each table of the ip, ip6 and inet families, by "table/chain".
QHash<QString, Chain> nftChains(const QString& text)
{
    QHash<QString, Chain> chains;
    QStringList statement;
    QString table, chain;
    int depth = 0; // 1 inside a table, 2 inside one of its chains (or sets)
    int inner = 0; // the braces of an anonymous set inside a rule ("tcp dport { 22, 80 }")
    const auto endStatement = [&] {
        if (!statement.isEmpty() && depth == 2 && !chain.isEmpty()) {
            Chain& c = chains[chain];
            if (statement.size() >= 4 && statement[0] == u"type" && statement[2] == u"hook")
                c.inputHook = c.inputHook || statement[3] == u"input";
            else if (statement.size() >= 2 && statement[0] == u"policy")
                c.dropPolicy = statement[1] == u"drop";
            else if (statement[0] != u"comment" && statement[0] != u"devices" && statement[0] != u"priority")
                c.rules.append(statement);
        }
        statement.clear();
    };
    for (const QString& w : nftWords(text)) {
        if (inner > 0) {
            // A set may span lines; its words belong to the rule around it.
            inner += w == u"{" ? 1 : w == u"}" ? -1 : 0;
            if (w != u";")
                statement.append(w);
            continue;
        }
        if (w == u"{") {
            if (depth == 0) {
                static const QStringList families{QStringLiteral("ip"), QStringLiteral("ip6"), QStringLiteral("inet")};
                if (statement.size() == 3 && statement[0] == u"table" && families.contains(statement[1]))
                    table = statement[1] + u' ' + statement[2];
                else if (statement.size() == 2 && statement[0] == u"table")
                    table = QStringLiteral("ip ") + statement[1]; // the family is ip when none is named
                else
                    table.clear();
                depth = 1;
                statement.clear();
            } else if (depth == 1) {
                chain = statement.size() == 2 && statement[0] == u"chain" && !table.isEmpty()
                    ? table + u'/' + statement[1]
                    : QString();
                depth = 2;
                statement.clear();
            } else {
                inner = 1;
                statement.append(w);
            }
            continue;
        }
        if (w == u";") {
            endStatement();
            continue;
        }
        if (w == u"}") {
            endStatement();
            depth = std::max(0, depth - 1);
            if (depth < 2)
                chain.clear();
            if (depth == 0)
                table.clear();
            continue;
        }
        statement.append(w);
    }
    return chains;
}

// A chain turns packets away: a rule of its drops or rejects them, or hands them
// to another chain of its table that does.
bool turnsAway(const QHash<QString, Chain>& chains, const QString& name, int depth = 0)
{
    const auto it = chains.constFind(name);
    if (it == chains.cend() || depth > 16)
        return false;
    const QString table = name.section(u'/', 0, 0);
    for (const QStringList& rule : it->rules) {
        for (qsizetype i = 0; i < rule.size(); ++i) {
            if (rule[i] == u"drop" || rule[i] == u"reject")
                return true;
            if ((rule[i] == u"jump" || rule[i] == u"goto") && i + 1 < rule.size()
                && turnsAway(chains, table + u'/' + rule[i + 1], depth + 1))
                return true;
        }
    }
    return false;
}

// The ruleset in the kernel, which only an administrator may list; else the one
// the nftables service loads at boot, when it is enabled.
std::optional<QByteArray> nftablesRuleset()
{
    const QString nft = Roots::system(QStringLiteral("/usr/sbin/nft"));
    if (QFileInfo(nft).isExecutable()) {
        Process::Options options;
        options.timeLimitMs = 5000;
        const Process::Result r = Process::run(nft, {QStringLiteral("list"), QStringLiteral("ruleset")}, options);
        if (r.started && r.exitStatus == 0 && !r.timedOut)
            return r.out;
    }
    // "systemctl enable nftables" links the unit into a target's wants folder.
    const QString system = Roots::system(QStringLiteral("/etc/systemd/system"));
    bool enabled = false;
    for (const QString& wants : QDir(system).entryList({QStringLiteral("*.wants")}, QDir::Dirs))
        enabled = enabled || QFileInfo(system + u'/' + wants + QStringLiteral("/nftables.service")).isSymLink();
    QFile conf(Roots::system(QStringLiteral("/etc/nftables.conf")));
    if (!enabled || !conf.open(QIODevice::ReadOnly))
        return std::nullopt;
    return conf.read(4 * 1024 * 1024);
}

} // namespace

bool nftablesFilters(const QByteArray& ruleset)
{
    const QHash<QString, Chain> chains = nftChains(QString::fromUtf8(ruleset));
    for (auto it = chains.cbegin(); it != chains.cend(); ++it)
        if (it->inputHook && (it->dropPolicy || turnsAway(chains, it.key())))
            return true;
    return false;
}

std::optional<bool> ufwEnabled(const QByteArray& conf)
{
    std::optional<bool> on;
    for (QByteArray line : conf.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("ENABLED="))
            continue;
        QByteArray value = line.mid(8).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        on = value.toLower() == "yes";
    }
    return on;
}

bool enabled()
{
    // ufw and firewalld may be installed and off while a ruleset of the
    // administrator's own filters, so each is asked in turn.
    QFile conf(Roots::system(QStringLiteral("/etc/ufw/ufw.conf")));
    if (conf.open(QIODevice::ReadOnly) && ufwEnabled(conf.read(64 * 1024)).value_or(false))
        return true;
    if (firewalldRuns())
        return true;
    const auto ruleset = nftablesRuleset();
    return ruleset && nftablesFilters(*ruleset);
}

Process::Result socketfilterfw(const QStringList& args)
{
    Process::Result r;
    r.started = true;
    if (args != QStringList{QStringLiteral("--getglobalstate")}) {
        r.exitStatus = 1;
        r.err = "usage: socketfilterfw --getglobalstate\n";
        return r;
    }
    r.exitStatus = 0;
    r.out = enabled() ? "Firewall is enabled. (State = 1)\n" : "Firewall is disabled. (State = 0)\n";
    return r;
}

} // namespace Firewall
