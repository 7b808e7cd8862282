#include "ThumbnailCache.h"

#include "Roots.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ThumbnailCache {

namespace {

constexpr std::array<int, 4> classSizes{128, 256, 512, 1024};

// A cached file larger than this, or with a larger picture, is no thumbnail.
constexpr qint64 maxFileBytes = 8 << 20;

const char* folderName(int classSize)
{
    switch (classSize) {
    case 128: return "normal";
    case 256: return "large";
    case 512: return "x-large";
    default: return "xx-large";
    }
}

struct Source {
    qint64 mtime = 0;
    qint64 size = 0;
};

std::optional<Source> source(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Source{qint64(st.st_mtim.tv_sec), qint64(st.st_size)};
}

// The cache never keeps thumbnails of its own files.
bool insideCache(const QString& path)
{
    const QString cache = folder();
    return path == cache || path.startsWith(cache + u'/');
}

QString digestName(const QString& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

// The CRC-32 that closes every PNG chunk (ISO 3309).
quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char b : bytes)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

// The PNG with uncompressed text chunks right after its header chunk. Readers of
// the cache look for the keys in tEXt chunks, which Qt's writer does not promise
// for long values.
QByteArray withText(const QByteArray& png, const QList<std::pair<QByteArray, QByteArray>>& texts)
{
    constexpr qsizetype headerEnd = 8 + 4 + 4 + 13 + 4; // signature and IHDR chunk
    if (png.size() < headerEnd || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray out = png.left(headerEnd);
    for (const auto& [key, value] : texts) {
        const QByteArray body = "tEXt" + key + '\0' + value;
        appendBigEndian(out, quint32(body.size() - 4));
        out += body;
        appendBigEndian(out, crc32(body));
    }
    out += png.mid(headerEnd);
    return out;
}

bool plainText(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool makePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    const qsizetype slash = path.lastIndexOf(u'/');
    return errno == ENOENT && slash > 0 && makePrivateFolder(path.left(slash))
        && (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString folder()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    // The base directory rules ignore a relative setting.
    const QString base = xdg.startsWith(u'/') ? xdg : Roots::home() + QStringLiteral("/.cache");
    return QDir::cleanPath(base) + QStringLiteral("/thumbnails");
}

QString uri(const QString& path)
{
    // Unreserved characters and these stay as they are; every other byte, those of
    // names in other scripts included, is written as %XX.
    return QStringLiteral("file://")
        + QString::fromLatin1(QFile::encodeName(QDir::cleanPath(path)).toPercentEncoding("!$&'()*+,/:=@"));
}

int classSize(int pixels)
{
    for (int size : classSizes)
        if (pixels <= size)
            return size;
    return classSizes.back();
}

QString thumbnailPath(const QString& path, int size)
{
    return folder() + u'/' + QLatin1String(folderName(size)) + u'/' + digestName(uri(path));
}

std::optional<QImage> lookup(const QString& path, int pixels)
{
    const auto src = source(path);
    if (!src || insideCache(path))
        return std::nullopt;
    const QString key = uri(path);
    for (int size : classSizes) {
        if (size < classSize(pixels))
            continue;
        const QString file = thumbnailPath(path, size);
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly) || in.size() > maxFileBytes)
            continue;
        QImageReader reader(&in, "png");
        const QSize dimensions = reader.size();
        if (!dimensions.isValid() || dimensions.width() > classSizes.back() || dimensions.height() > classSizes.back())
            continue;
        QImage image = reader.read();
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != key)
            continue;
        bool ok = false;
        if (image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok) != src->mtime || !ok)
            continue;
        // The size is optional; where it is given, it must match too.
        const QString bytes = image.text(QStringLiteral("Thumb::Size"));
        if (!bytes.isEmpty() && bytes.toLongLong() != src->size)
            continue;
        return image;
    }
    return std::nullopt;
}

bool store(const QString& path, const QImage& thumbnail, int size, const QString& mimeType)
{
    const auto src = source(path);
    // Other programs take what they find here as the picture of the file at the
    // folder's size: nothing larger than that goes in.
    if (thumbnail.isNull() || std::max(thumbnail.width(), thumbnail.height()) > classSize(size) || !src
        || insideCache(path))
        return false;
    const QString dir = folder() + u'/' + QLatin1String(folderName(classSize(size)));
    if (!makePrivateFolder(dir))
        return false;

    // Only the pixels: a decoded frame may carry text of its maker (a video
    // thumbnailer writes its own keys), which must not stand beside ours. Readers
    // of the cache expect 8-bit RGBA whatever the picture was, so that is what is
    // written (a palette, grey levels or 16-bit channels are not).
    const QImage pixels = thumbnail.convertToFormat(QImage::Format_ARGB32);
    const QImage bare =
        QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format()).copy();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(bare))
        return false;
    QList<std::pair<QByteArray, QByteArray>> texts{
        {"Thumb::URI", uri(path).toLatin1()},
        {"Thumb::MTime", QByteArray::number(src->mtime)},
        {"Thumb::Size", QByteArray::number(src->size)},
    };
    const QByteArray mime = mimeType.toUtf8();
    if (!mime.isEmpty() && plainText(mime))
        texts.append(std::pair<QByteArray, QByteArray>("Thumb::Mimetype", mime));
    texts.append(std::pair<QByteArray, QByteArray>("Software", "QueldaToolkit"));
    const QByteArray png = withText(encoded, texts);
    if (png.isEmpty())
        return false;

    // Written under a temporary name beside it, then renamed over the old one.
    const QByteArray target = QFile::encodeName(dir + u'/' + digestName(uri(path)));
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, png);
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace ThumbnailCache
