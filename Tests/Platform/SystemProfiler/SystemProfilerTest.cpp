/*
 * Checks the system_profiler and sw_vers replacements against a made-up Linux system. Each test
 * writes the kernel, firmware or configuration files it needs under the fixture's root, runs the
 * tool through Tools or directly, and reads the answer back from its output. Files are read anew
 * on each run, so a test can change one and ask again. What the fixture does not supply, such as
 * the kernel's name and release, is compared with the real machine's values.
 */
#include "SystemProfiler.h"
#include "Fixture.h"
#include "SwVers.h"
#include "Tools.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace {

// Runs the tool and parses its output. Output that is not a JSON object gives an empty object, so
// a failure shows up in the caller's comparisons as well as in the exit status here.
QJsonObject report(const QStringList& args)
{
    const Process::Result r = Tools::run(QStringLiteral("/usr/sbin/system_profiler"), args);
    EXPECT_EQ(r.exitStatus, 0);
    return QJsonDocument::fromJson(r.out).object();
}

// The first entry listed under a data type; a missing type or an empty list gives an empty object
// rather than a crash.
QJsonObject first(const QJsonObject& report, const char* type)
{
    return report.value(QLatin1String(type)).toArray().first().toObject();
}

// Places one logical CPU in the fixture. CPUs that share both package and core number are threads
// of one physical core.
void topology(const Fixture& fx, int cpu, int package, int core)
{
    const QString t = fx.inRoot(QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/").arg(cpu));
    Fixture::write(t + "physical_package_id", QByteArray::number(package) + '\n');
    Fixture::write(t + "core_id", QByteArray::number(core) + '\n');
}

// The running kernel's own release or system name, so that expectations hold on any machine.
// Inside, the leading :: names the C library's function and not this helper.
QString uname(bool release)
{
    struct utsname u {};
    ::uname(&u);
    return QString::fromUtf8(release ? u.release : u.sysname);
}

} // namespace

// The hardware overview: names from the firmware tables (stock texts count as
// missing), the processor's name, cores counted once per hyperthreaded pair, and
// the installed memory rounded up from what the kernel keeps for itself.
TEST(SystemProfiler, HardwareFromFirmwareProcessorAndMemory)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_family"), "ThinkPad X1 Carbon Gen 9\n");
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_name"), "20XW0055US\n");
    // The first model name has two spaces after "Intel(R)"; the expected chip_type has one, so
    // runs of spaces must be collapsed.
    Fixture::write(fx.inRoot("/proc/cpuinfo"),
                   "processor\t: 0\nmodel name\t: 11th Gen Intel(R)  Core(TM) i7-1165G7\n"
                   "processor\t: 1\nmodel name\t: 11th Gen Intel(R) Core(TM) i7-1165G7\n");
    // 16081504 kB is about 15.3 GiB, which is reported as 16 GB.
    Fixture::write(fx.inRoot("/proc/meminfo"), "MemTotal:       16081504 kB\nMemFree: 1 kB\n");
    Fixture::write(fx.inRoot("/sys/devices/system/cpu/online"), "0-3\n");
    // CPUs 0 and 2 share core 0, and 1 and 3 share core 1, so four online CPUs count as two cores.
    topology(fx, 0, 0, 0);
    topology(fx, 1, 0, 1);
    topology(fx, 2, 0, 0);
    topology(fx, 3, 0, 1);

    const QJsonObject hw = first(report({"SPHardwareDataType", "-json"}), "SPHardwareDataType");
    EXPECT_EQ(hw.value("machine_name").toString(), "ThinkPad X1 Carbon Gen 9");
    EXPECT_EQ(hw.value("machine_model").toString(), "20XW0055US");
    EXPECT_EQ(hw.value("chip_type").toString(), "11th Gen Intel(R) Core(TM) i7-1165G7");
    // A processor with one kind of core gives a JSON number; the hybrid form further down is a
    // string.
    EXPECT_TRUE(hw.value("number_processors").isDouble());
    EXPECT_EQ(hw.value("number_processors").toInt(), 2);
    EXPECT_EQ(hw.value("physical_memory").toString(), "16 GB");

    // Stock texts of the firmware are no names; without any name the system says what it is.
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_family"), "To Be Filled By O.E.M.\n");
    Fixture::write(fx.inRoot("/sys/class/dmi/id/product_name"), "System Product Name\n");
    const QJsonObject bare = first(report({"SPHardwareDataType", "-json"}), "SPHardwareDataType");
    // With both firmware names rejected, the machine name starts with the kernel's system name and
    // a space, while the model is left out rather than filled with a substitute.
    EXPECT_TRUE(bare.value("machine_name").toString().startsWith(uname(false) + ' '));
    EXPECT_FALSE(bare.contains("machine_model"));
}

// Performance and efficiency cores: "proc N:P:E", counting physical cores.
TEST(SystemProfiler, HybridProcessorsAreCountedByKind)
{
    Fixture fx;
    // The two lists tell the kinds apart, while the topology files tell which CPUs share a core.
    Fixture::write(fx.inRoot("/sys/devices/cpu_core/cpus"), "0-3\n");
    Fixture::write(fx.inRoot("/sys/devices/cpu_atom/cpus"), "4-7\n");
    for (int cpu = 0; cpu < 4; ++cpu)
        topology(fx, cpu, 0, cpu / 2); // two hyperthreaded performance cores
    for (int cpu = 4; cpu < 8; ++cpu)
        topology(fx, cpu, 0, 8 + cpu); // four efficiency cores
    // CPUs 0 to 3 lie on cores 0, 0, 1, 1 and CPUs 4 to 7 on cores 12 to 15: 2 performance and 4
    // efficiency cores, 6 in all.
    const QJsonObject hw = first(report({"SPHardwareDataType", "-json"}), "SPHardwareDataType");
    EXPECT_EQ(hw.value("number_processors").toString(), "proc 6:2:4");
}

// Each graphics card with its connected displays: the monitor's EDID name and its
// preferred mode; disconnected connectors and render nodes are not displays.
TEST(SystemProfiler, DisplaysFromTheKernelsGraphicsCards)
{
    Fixture fx;
    const QString drm = fx.inRoot("/sys/class/drm/");
    Fixture::write(drm + "card0/device/vendor", "0x8086\n");
    Fixture::write(drm + "card0/device/device", "0x9a49\n");
    Fixture::write(drm + "card0/device/uevent", "DRIVER=i915\nPCI_ID=8086:9A49\n");
    // Vendors start at the margin, devices after one tab and subsystems after two. The other
    // vendor and the other device come first, so a lookup must match both numbers and not take the
    // first entry.
    Fixture::write(fx.inRoot("/usr/share/misc/pci.ids"),
                   "# comment\n10de  NVIDIA Corporation\n\t1234  Other\n"
                   "8086  Intel Corporation\n\t1111  Something\n"
                   "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
                   "\t\t1028 0a1f  Subsystem\n");
    Fixture::write(drm + "card0-eDP-1/status", "connected\n");
    Fixture::write(drm + "card0-eDP-1/modes", "2256x1504\n1920x1200\n");
    QByteArray edid(128, '\0');
    // The length is given because the header begins and ends with a zero byte, where a plain C
    // string would stop.
    edid.replace(0, 8, QByteArray("\x00\xff\xff\xff\xff\xff\xff\x00", 8));
    // Offset 72 is the second of the EDID's 18-byte descriptors. Its byte 3 holds the tag, 0xFC
    // for a monitor name, and the text fills the 13 bytes from byte 5, ended by a newline.
    edid[72 + 3] = char(0xFC);
    edid.replace(72 + 5, 13, QByteArray("Built-in LCD\n"));
    Fixture::write(drm + "card0-eDP-1/edid", edid);
    // This connector has neither modes nor an EDID: it is still listed, under its connector name
    // and without a pixel size.
    Fixture::write(drm + "card0-HDMI-A-1/status", "connected\n");
    Fixture::write(drm + "card0-DP-1/status", "disconnected\n");
    Fixture::write(drm + "card1/device/uevent", "DRIVER=virtio-pci\n");
    Fixture::mkdir(drm + "renderD128");

    const QJsonArray gpus = report({"SPDisplaysDataType", "-json"}).value("SPDisplaysDataType").toArray();
    // The two cards count; the render node and the connector folders, which also begin with
    // "card0", do not add entries.
    ASSERT_EQ(gpus.size(), 2);
    const QJsonObject intel = gpus[0].toObject();
    EXPECT_EQ(intel.value("sppci_model").toString(), "TigerLake-LP GT2 [Iris Xe Graphics]");
    EXPECT_EQ(intel.value("spdisplays_vendor").toString(), "Intel Corporation");
    const QJsonArray screens = intel.value("spdisplays_ndrvs").toArray();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].toObject().value("_name").toString(), "Built-in LCD");
    // The first line of the modes file is taken, not the 1920x1200 that follows.
    EXPECT_EQ(screens[0].toObject().value("_spdisplays_pixels").toString(), "2256 x 1504");
    EXPECT_EQ(screens[1].toObject().value("_name").toString(), "HDMI-A-1");
    EXPECT_FALSE(screens[1].toObject().contains("_spdisplays_pixels"));
    const QJsonObject virt = gpus[1].toObject();
    // Without vendor and device numbers, the driver's name is all that can name the card.
    EXPECT_EQ(virt.value("_name").toString(), "virtio-pci");
    EXPECT_FALSE(virt.contains("sppci_model"));
    EXPECT_FALSE(virt.contains("spdisplays_ndrvs"));
}

// One volume per mounted block device (bind mounts once), with its capacity, its
// label and its drive; a loop device is a disk image.
TEST(SystemProfiler, StorageFromMountedBlockDevices)
{
    Fixture fx;
    // The mount points exist as real folders under the fixture's root, so that their capacity can
    // be asked for.
    Fixture::mkdir(fx.inRoot("/"));
    Fixture::mkdir(fx.inRoot("/media/My Disk"));
    Fixture::mkdir(fx.inRoot("/snap/core/1"));
    // Six mounts give three volumes: proc and tmpfs have no block device, and /srv repeats the
    // device already mounted at /. The mount table writes a space as \040.
    Fixture::write(fx.inRoot("/proc/self/mounts"),
                   "proc /proc proc rw 0 0\n"
                   "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
                   "/dev/nvme0n1p2 /srv ext4 rw 0 0\n"
                   "/dev/sdb1 /media/My\\040Disk vfat ro,nosuid 0 0\n"
                   "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                   "tmpfs /tmp tmpfs rw 0 0\n");
    // The model belongs to the whole disk nvme0n1, while the mount names its partition nvme0n1p2,
    // so the drive must be derived from the partition. The padding after the model is trimmed.
    Fixture::write(fx.inRoot("/sys/block/nvme0n1/device/model"), "Samsung SSD 980 PRO 1TB                 \n");
    Fixture::write(fx.inRoot("/sys/block/nvme0n1/removable"), "0\n");
    Fixture::write(fx.inRoot("/sys/block/sdb/removable"), "1\n");
    Fixture::mkdir(fx.inRoot("/sys/block/loop3"));
    Fixture::mkdir(fx.inRoot("/dev/disk/by-label"));
    // Label links write a space as \x20, so this name reads "BACKUP 2024". The relative target
    // leads from the label folder to /dev/sdb1.
    Fixture::symlink("../../sdb1", fx.inRoot("/dev/disk/by-label/BACKUP\\x202024"));

    const QJsonArray volumes = report({"SPStorageDataType", "-json"}).value("SPStorageDataType").toArray();
    ASSERT_EQ(volumes.size(), 3);
    const QJsonObject root = volumes[0].toObject();
    EXPECT_EQ(root.value("_name").toString(), "/");
    EXPECT_EQ(root.value("mount_point").toString(), "/");
    // The sizes come from whatever file system holds the fixture, so only their bounds can be
    // checked.
    EXPECT_GT(root.value("size_in_bytes").toDouble(), 0);
    EXPECT_GE(root.value("free_space_in_bytes").toDouble(), 0);
    EXPECT_EQ(root.value("physical_drive").toObject().value("device_name").toString(), "Samsung SSD 980 PRO 1TB");
    EXPECT_EQ(root.value("physical_drive").toObject().value("protocol").toString(), "PCI-Express");
    const QJsonObject usb = volumes[1].toObject();
    EXPECT_EQ(usb.value("_name").toString(), "BACKUP 2024");
    EXPECT_EQ(usb.value("mount_point").toString(), "/media/My Disk");
    // The mount option "ro" makes the volume not writable, and the disk's removable flag of 1
    // makes it not internal.
    EXPECT_EQ(usb.value("writable").toString(), "no");
    EXPECT_EQ(usb.value("physical_drive").toObject().value("is_internal_disk").toString(), "no");
    EXPECT_EQ(volumes[2].toObject().value("physical_drive").toObject().value("protocol").toString(), "Disk Image");
}

// Only the JSON form exists here; data types nobody provides are empty, and a
// later provider joins the tool.
TEST(SystemProfiler, RequestedTypesOnlyInJson)
{
    Fixture fx;
    EXPECT_NE(Tools::run(QStringLiteral("/usr/sbin/system_profiler"), {"SPHardwareDataType"}).exitStatus, 0);
    QJsonObject r = report({"SPNothingDataType", "-json"});
    // An unknown type still gets its key with an empty list, so a caller can tell it from a failed
    // run.
    EXPECT_EQ(r.keys(), QStringList{"SPNothingDataType"});
    EXPECT_TRUE(r.value("SPNothingDataType").toArray().isEmpty());
    // The provider is added after the tool has already answered for this type, and the next run
    // must use it.
    SystemProfiler::addDataType("SPNothingDataType", [] { return QJsonArray{QJsonObject{{"_name", "x"}}}; });
    EXPECT_EQ(first(report({"SPNothingDataType", "-json"}), "SPNothingDataType").value("_name").toString(), "x");
}

// The build is the system's BUILD_ID where it names one, else the kernel release.
TEST(SwVers, BuildVersionFromOsReleaseElseTheKernel)
{
    Fixture fx;
    auto build = [] {
        return QString::fromUtf8(Tools::run(QStringLiteral("/usr/bin/sw_vers"), {"-buildVersion"}).out);
    };
    // No os-release file exists yet, so the build is the kernel's release.
    EXPECT_EQ(build(), uname(true) + '\n');
    Fixture::write(fx.inRoot("/etc/os-release"), "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n");
    EXPECT_EQ(build(), "rolling\n");
    // The quotes around NAME are removed. The file gives no version, so ProductVersion is the
    // kernel's release, although the build comes from BUILD_ID.
    EXPECT_EQ(QString::fromUtf8(SwVers::run({}).out),
              QString("ProductName:\tArch Linux\nProductVersion:\t%1\nBuildVersion:\trolling\n").arg(uname(true)));
    EXPECT_NE(SwVers::run({"-bogus"}).exitStatus, 0);
}
