#include "HardwareInfo.h"
#include "ByteCount.h"
#include "Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray profiler(const char* name)
{
    QFile f(QStringLiteral(QUELDA_SOURCE_DIR "/Tests/monitor/profiler/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

HardwareInfo build(const QByteArray& output, const QString& buildVersion = QStringLiteral("23C71\n"))
{
    HardwareInfo::Sources in;
    in.profilerOutput = output;
    in.buildVersion = buildVersion;
    in.major = 14;
    in.minor = 2;
    in.patch = 1;
    in.systemName = QStringLiteral("Debian GNU/Linux");
    in.physicalMemory = 8ll << 30;
    in.uptime = 90061.7;
    return HardwareInfo::build(in);
}

using Rows = QList<HardwareInfo::Row>;

QStringList titles(const HardwareInfo& info)
{
    QStringList list;
    for (const HardwareInfo::Section& s : info.sections)
        list << s.title;
    return list;
}

} // namespace

// An Apple-silicon report: chip and core kinds, the GPU's cores with the display
// shown at its scaled size, storage without the system's data volume and disk
// images, the health word, and the system rows.
TEST(HardwareInfo, AppleSiliconReport)
{
    const HardwareInfo info = build(profiler("apple-silicon.json"));
    EXPECT_EQ(info.model, "MacBook Pro");
    ASSERT_EQ(titles(info), (QStringList{"处理器与内存", "显卡与显示器", "存储", "系统"}));
    EXPECT_EQ(info.sections[0].icon, "cpu");
    EXPECT_EQ(info.sections[0].rows,
              (Rows{{"芯片", "Apple M1 Pro"}, {"CPU 核心", "10 核（8 个性能核 + 2 个能效核）"}, {"内存", "16 GB"}}));
    EXPECT_EQ(info.sections[1].rows,
              (Rows{{"显卡", "Apple M1 Pro（16 核 GPU）"}, {"Color LCD", "3024×1964（显示为 1512×982）"}}));
    EXPECT_EQ(info.sections[2].rows,
              (Rows{{"Macintosh HD", "可用 245.05 GB / 共 494.38 GB · APPLE SSD AP0512R · 健康状态：良好"},
                    {"磁盘", "可用 64 GB / 共 1 TB · Extreme Pro · 健康状态：Failing"}}));
    EXPECT_EQ(
        info.sections[3].rows,
        (Rows{{"Debian GNU/Linux", "14.2.1（23C71）"}, {"型号标识", "MacBookPro18,3"}, {"已开机", "1 天 1 小时"}}));
}

// An Intel report: no chip name, a number of processors gives no core row, two
// graphics processors each followed by their displays (resolution only, neither).
TEST(HardwareInfo, IntelWithTwoGraphicsProcessors)
{
    const HardwareInfo info = build(profiler("intel-two-gpus.json"));
    ASSERT_EQ(titles(info), (QStringList{"处理器与内存", "显卡与显示器", "系统"}));
    EXPECT_EQ(info.sections[0].rows, (Rows{{"芯片", "未知"}, {"内存", "32 GB"}}));
    EXPECT_EQ(info.sections[1].rows,
              (Rows{{"显卡", "Intel UHD Graphics 630"},
                    {"Color LCD", "3072×1920（显示为 1536×960 @ 60.00Hz）"},
                    {"显卡", "kHW_AMDRadeonPro5500MItem"},
                    {"LG HDR 4K", "1920×1080 @ 60.00Hz"},
                    {"显示器", "已连接"}}));
}

// Processor texts: three numbers or more give the kinds; fewer keep the text as it came.
TEST(HardwareInfo, ProcessorCounts)
{
    auto cores = [](const char* text) {
        const QByteArray json = QByteArray(R"({"SPHardwareDataType":[{"number_processors":")") + text + "\"}]}";
        const HardwareInfo info = build(json);
        for (const HardwareInfo::Row& row : info.sections[0].rows) {
            if (row.key == u"CPU 核心")
                return row.value;
        }
        return QStringLiteral("<no row>");
    };
    EXPECT_EQ(cores("proc 10:8:2"), "10 核（8 个性能核 + 2 个能效核）");
    EXPECT_EQ(cores("proc 24:16:8:0"), "24 核（16 个性能核 + 8 个能效核）");
    EXPECT_EQ(cores("proc 8"), "proc 8");
    EXPECT_EQ(cores("proc 8:x:2"), "proc 8:x:2");
    EXPECT_EQ(cores("proc 6:-4:2"), "proc 6:-4:2");
}

// Fields of the wrong type count as missing one by one; byte counts outside the
// 64-bit range count as 0; nothing is read as markup.
TEST(HardwareInfo, WrongTypesCountAsMissing)
{
    const HardwareInfo info = build(profiler("wrong-types.json"));
    EXPECT_EQ(info.model, "Mac");
    ASSERT_EQ(titles(info), (QStringList{"处理器与内存", "显卡与显示器", "存储", "系统"}));
    EXPECT_EQ(info.sections[0].rows, (Rows{{"芯片", "未知"}, {"内存", "8 GB"}}));
    EXPECT_EQ(info.sections[1].rows, (Rows{{"显卡", "显卡"}, {"显卡", "kHW_Named"}, {"显示器", "800×600"}}));
    EXPECT_EQ(info.sections[2].rows,
              (Rows{{"磁盘", "可用 " + ByteCount::file(0) + " / 共 " + ByteCount::file(0)},
                    {"Backup", "可用 " + ByteCount::file(0) + " / 共 2 GB"}}));
    EXPECT_EQ(info.sections[3].rows[1], (HardwareInfo::Row{"型号标识", "未知"}));
}

// No report at all: processor, memory from the machine and the system; an empty
// build gives empty brackets.
TEST(HardwareInfo, MissingReportAndBuild)
{
    for (const QByteArray& output : {QByteArray(), QByteArray("system_profiler: not found"), QByteArray("[1, 2]")}) {
        const HardwareInfo info = build(output, QString());
        EXPECT_EQ(info.model, "Mac");
        ASSERT_EQ(titles(info), (QStringList{"处理器与内存", "系统"})) << output.constData();
        EXPECT_EQ(info.sections[0].rows, (Rows{{"芯片", "未知"}, {"内存", "8 GB"}}));
        EXPECT_EQ(info.sections[1].rows[0].value, "14.2.1（）");
        EXPECT_EQ(info.sections[1].rows[1].value, "未知");
    }
    EXPECT_EQ(build("{}", QStringLiteral("  22G91 \n")).sections[1].rows[0].value, "14.2.1（22G91）");
}

TEST(HardwareInfo, Uptime)
{
    EXPECT_EQ(HardwareInfo::uptimeText(90000), "1 天 1 小时");
    EXPECT_EQ(HardwareInfo::uptimeText(3599), "0 小时 59 分钟");
    EXPECT_EQ(HardwareInfo::uptimeText(86399.9), "23 小时 59 分钟");
    EXPECT_EQ(HardwareInfo::uptimeText(std::nan("")), "0 小时 0 分钟");

    Fixture fx;
    Fixture::write(fx.inRoot("/proc/uptime"), "3599.52 14000.00\n");
    EXPECT_DOUBLE_EQ(HardwareInfo::systemUptime(), 3599.52);
}

// The machine's own report through the emulated tools: every section the machine
// has, named after the system that runs.
TEST(HardwareInfo, LoadsThisMachinesReport)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/etc/os-release"), "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nBUILD_ID=20240115\n");
    Fixture::write(fx.inRoot("/proc/cpuinfo"), "model name\t: Example CPU 3000\n");
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_name"), "Example Book 14\n");
    Fixture::write(fx.inRoot("/proc/uptime"), "90000.00 1.00\n");
    const HardwareInfo info = HardwareInfo::load();
    EXPECT_EQ(info.model, "Example Book 14");
    EXPECT_EQ(info.sections.first().rows.first(), (HardwareInfo::Row{"芯片", "Example CPU 3000"}));
    EXPECT_EQ(info.sections.last().rows[0].key, "Debian GNU/Linux");
    EXPECT_TRUE(info.sections.last().rows[0].value.endsWith("（20240115）"));
    EXPECT_EQ(info.sections.last().rows[2].value, "1 天 1 小时");
}
