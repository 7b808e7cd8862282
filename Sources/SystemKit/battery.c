/*
 * Locates the machine's internal battery and reads its charge, and separately obtains the charge
 * limit from a file whose ownership and permissions are checked first. The capacity reader depends
 * on the folder search, so both refer to the same battery. The limit reader checks the folders
 * from the outside in, opens the file, checks the open descriptor, and then hands the text to the
 * parser. Its failures all come back as 0, meaning no limit.
 */
#include "battery.h"

#include "hwmon.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int sk_battery_dir(char* out, size_t size)
{
    char base[4096];
    sk_system_path("/sys/class/power_supply", base, sizeof base);
    DIR* dir = opendir(base);
    if (!dir)
        return -1;
    char best[256] = "";
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        const char* name = entry->d_name;
        if (strncmp(name, "BAT", 3) != 0 || strlen(name) >= sizeof best)
            continue;
        /* readdir promises no order, so the smallest name so far is kept. The comparison is by
           bytes: "BAT10" comes before "BAT2". */
        if (best[0] && strcmp(name, best) >= 0)
            continue;
        char path[4400], text[64];
        snprintf(path, sizeof path, "%s/%s/type", base, name);
        if (sk_read_text(path, text, sizeof text) != 0 || strcmp(text, "Battery") != 0)
            continue;
        /* Wireless mice and keyboards register batteries of scope "Device". */
        snprintf(path, sizeof path, "%s/%s/scope", base, name);
        /* A battery without a readable scope file still counts as internal. */
        if (sk_read_text(path, text, sizeof text) == 0 && strcmp(text, "Device") == 0)
            continue;
        snprintf(best, sizeof best, "%s", name);
    }
    closedir(dir);
    if (!best[0])
        return -1;
    snprintf(out, size, "%s/%s", base, best);
    return 0;
}

int sk_battery_capacity(void)
{
    char dir[4096], path[4200];
    long long value;
    if (sk_battery_dir(dir, sizeof dir) != 0)
        return -1;
    snprintf(path, sizeof path, "%s/capacity", dir);
    if (sk_read_long(path, &value) != 0 || value < 0 || value > INT_MAX)
        return -1;
    return (int)value;
}

int sk_charge_limit_parse(const char* text)
{
    const char* p = text;
    while (isspace((unsigned char)*p))
        ++p;
    /* A sign must be followed directly by a digit: "+80" passes, "+ 80" gives 0. */
    if (!(isdigit((unsigned char)*p) || ((*p == '+' || *p == '-') && isdigit((unsigned char)p[1]))))
        return 0;
    errno = 0;
    char* end = NULL;
    long value = strtol(p, &end, 10);
    if (errno == ERANGE || end == p)
        return 0;
    /* Text after the digits is ignored, so "80abc" gives 80, while "100" is out of range and gives
       0. */
    return value >= SK_CHARGE_LIMIT_MIN && value <= SK_CHARGE_LIMIT_MAX ? (int)value : 0;
}

static int private_to_owner(const struct stat* st)
{
    return (st->st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int sk_charge_limit(void)
{
    char path[4096];
    sk_system_path(SK_CHARGE_LIMIT_FILE, path, sizeof path);
    char folder[4096], parent[4096];
    snprintf(folder, sizeof folder, "%s", path);
    char* slash = strrchr(folder, '/');
    if (!slash)
        return 0;
    *slash = 0;
    snprintf(parent, sizeof parent, "%s", folder);
    slash = strrchr(parent, '/');
    if (!slash || slash == parent)
        return 0;
    *slash = 0;
    /* Only root (or the reader itself) may rename what stands in the parent, unless
     * the sticky bit keeps each entry its owner's, as in a shared folder. */
    struct stat above, st;
    /* lstat does not follow a link in the last component, so a symbolic link standing here fails
       the directory test. */
    if (lstat(parent, &above) != 0 || !S_ISDIR(above.st_mode) || (above.st_uid != 0 && above.st_uid != geteuid())
        || (!private_to_owner(&above) && !(above.st_mode & S_ISVTX)))
        return 0;
    struct stat dir;
    if (lstat(folder, &dir) != 0 || !S_ISDIR(dir.st_mode) || !private_to_owner(&dir))
        return 0;
    /* O_NONBLOCK keeps the open from waiting if a FIFO stands at this path. */
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64];
    /* Stays -1 when a check below fails, which leads to 0 after the descriptor is closed. */
    ssize_t n = -1;
    /* The file belongs to whoever owns the folder: the user the installer gave it to. */
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && private_to_owner(&st) && st.st_uid == dir.st_uid)
        n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n < 0)
        return 0;
    text[n] = 0;
    return sk_charge_limit_parse(text);
}
