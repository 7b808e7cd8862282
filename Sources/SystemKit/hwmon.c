/*
 * Records which sensor files the kernel offers under its hwmon and thermal folders, and supplies
 * the small readers for paths, text and numbers that this work rests on. Learning clears the
 * record, lists the chips, sorts them by number, and then notes each chip's channels and the
 * readable thermal zones as bits. The visiting function later rebuilds each chip's path from its
 * stored number without listing the folders again.
 */
#include "hwmon.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void sk_system_path(const char* logical, char* out, size_t size)
{
    const char* root = getenv("QUELDA_SYSTEM_ROOT");
    if (!root)
        root = "";
    size_t len = strlen(root);
    /* Trailing slashes are dropped because the logical path brings its own: "/tmp/x/" with "/sys"
       gives "/tmp/x/sys", and a root of "/" becomes empty. */
    while (len > 0 && root[len - 1] == '/')
        --len;
    snprintf(out, size, "%.*s%s", (int)len, root, logical);
}

int sk_read_text(const char* path, char* out, size_t size)
{
    if (size == 0)
        return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    /* A single read, with one byte kept for the terminator; longer content is cut to fit. */
    ssize_t n = read(fd, out, size - 1);
    close(fd);
    if (n < 0)
        return -1;
    out[n] = 0;
    /* Line ends are removed so that callers can compare the result with strcmp. */
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r'))
        out[--n] = 0;
    return 0;
}

int sk_read_long(const char* path, long long* out)
{
    char text[64];
    if (sk_read_text(path, text, sizeof text) != 0 || text[0] == 0)
        return -1;
    char* end = NULL;
    long long value = strtoll(text, &end, 10);
    /* A number may be followed by a space or a newline, but by nothing else: "42 mV" gives 42,
       "42mV" fails. */
    if (end == text || (*end != 0 && *end != ' ' && *end != '\n'))
        return -1;
    *out = value;
    return 0;
}

int sk_hwmon_is_cpu_chip(const char* chip)
{
    static const char* const chips[] = {"coretemp", "k10temp", "k8temp", "zenpower", "cpu_thermal", "cpu-thermal", NULL};
    for (int i = 0; chips[i]; ++i)
        if (strcmp(chip, chips[i]) == 0)
            return 1;
    return 0;
}

/* The number N of a name "<prefix>N<suffix>" with low <= N <= high, written
 * without leading zeros; -1 for any other name. */
static int numbered(const char* name, const char* prefix, const char* suffix, int low, int high)
{
    /* The prefix is compared before any digit is read, so a name shorter than the prefix is never
       read past its end. "temp3_input" gives 3, "temp03_input" gives -1. A number too large for
       long is clamped by strtol and then fails the upper bound. */
    const size_t len = strlen(prefix);
    const char* digits = name + len;
    if (strncmp(name, prefix, len) != 0 || !isdigit((unsigned char)digits[0])
        || (digits[0] == '0' && isdigit((unsigned char)digits[1])))
        return -1;
    char* end = NULL;
    const long n = strtol(digits, &end, 10);
    return n >= low && n <= high && strcmp(end, suffix) == 0 ? (int)n : -1;
}

/* Opens <system root><logical> for listing, leaving its path in base. */
static DIR* open_listing(const char* logical, char* base, size_t size)
{
    sk_system_path(logical, base, size);
    return opendir(base);
}

/* Bits are only added here, so the chip's masks must already be zero. A chip whose name cannot be
   read stays listed with an empty name. */
static void learn_chip(const char* dir, sk_hwmon_chip* chip)
{
    char path[4300];
    snprintf(path, sizeof path, "%s/name", dir);
    if (sk_read_text(path, chip->name, sizeof chip->name) != 0)
        chip->name[0] = 0;
    DIR* folder = opendir(dir);
    if (!folder)
        return;
    struct dirent* entry;
    int i;
    while ((entry = readdir(folder)) != NULL) {
        const char* name = entry->d_name;
        /* Channels count from 1 and bits from 0: "temp3_input" sets bit 2, the value 4. The 1ull
           makes the shift 64 bits wide. */
        if ((i = numbered(name, "temp", "_input", 1, SK_MAX_TEMPS)) > 0)
            chip->temp_input |= 1ull << (i - 1);
        else if ((i = numbered(name, "temp", "_label", 1, SK_MAX_TEMPS)) > 0)
            chip->temp_label |= 1ull << (i - 1);
        else if ((i = numbered(name, "fan", "_input", 1, SK_MAX_FANS)) > 0)
            chip->fan_input |= (uint16_t)(1u << (i - 1));
        else if ((i = numbered(name, "fan", "_min", 1, SK_MAX_FANS)) > 0)
            chip->fan_min |= (uint16_t)(1u << (i - 1));
        else if ((i = numbered(name, "fan", "_max", 1, SK_MAX_FANS)) > 0)
            chip->fan_max |= (uint16_t)(1u << (i - 1));
    }
    closedir(folder);
}

static int by_number(const void* a, const void* b)
{
    /* The subtraction cannot overflow, since the stored numbers lie between 0 and 100000. */
    return ((const sk_hwmon_chip*)a)->number - ((const sk_hwmon_chip*)b)->number;
}

static void learn_chips(sk_sensor_files* files)
{
    char base[4096];
    DIR* dir = open_listing("/sys/class/hwmon", base, sizeof base);
    if (!dir)
        return;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL && files->chip_count < SK_MAX_CHIPS) {
        const int n = numbered(entry->d_name, "hwmon", "", 0, 100000);
        if (n >= 0)
            files->chips[files->chip_count++].number = n;
    }
    closedir(dir);
    /* Sorting by number puts hwmon2 before hwmon10, whatever order readdir gave. It comes before
       the chips are learned, while each entry holds just its number. */
    qsort(files->chips, (size_t)files->chip_count, sizeof files->chips[0], by_number);
    for (int i = 0; i < files->chip_count; ++i) {
        char path[4200];
        snprintf(path, sizeof path, "%s/hwmon%d", base, files->chips[i].number);
        learn_chip(path, &files->chips[i]);
    }
}

static void learn_zones(sk_sensor_files* files)
{
    char base[4096];
    DIR* dir = open_listing("/sys/class/thermal", base, sizeof base);
    if (!dir)
        return;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        /* Zones count from 0, so thermal_zone0 is bit 0, without the shift by one that the chip
           channels use. */
        const int i = numbered(entry->d_name, "thermal_zone", "", 0, SK_MAX_ZONES - 1);
        if (i < 0)
            continue;
        char path[4400];
        snprintf(path, sizeof path, "%s/%s/temp", base, entry->d_name);
        if (access(path, R_OK) == 0)
            files->zones |= 1ull << i;
    }
    closedir(dir);
}

void sk_hwmon_learn(sk_sensor_files* files)
{
    /* Must come first: the chip count starts from this zero, and the masks are built up by OR. */
    memset(files, 0, sizeof *files);
    learn_chips(files);
    learn_zones(files);
}

void sk_hwmon_each(const sk_sensor_files* files, sk_hwmon_visit visit, void* context)
{
    char base[4096];
    sk_system_path("/sys/class/hwmon", base, sizeof base);
    for (int i = 0; i < files->chip_count; ++i) {
        char path[4200];
        snprintf(path, sizeof path, "%s/hwmon%d", base, files->chips[i].number);
        /* The path lives in a buffer of this loop, so a visitor that needs it after returning must
           copy it. */
        visit(path, &files->chips[i], context);
    }
}
