#include "hwmon.h"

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
    ssize_t n = read(fd, out, size - 1);
    close(fd);
    if (n < 0)
        return -1;
    out[n] = 0;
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

static int by_number(const void* a, const void* b)
{
    return *(const int*)a - *(const int*)b;
}

void sk_hwmon_each(sk_hwmon_visit visit, void* context)
{
    char base[4096];
    sk_system_path("/sys/class/hwmon", base, sizeof base);
    DIR* dir = opendir(base);
    if (!dir)
        return;
    int numbers[256];
    int count = 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL && count < 256) {
        if (strncmp(entry->d_name, "hwmon", 5) != 0)
            continue;
        char* end = NULL;
        long n = strtol(entry->d_name + 5, &end, 10);
        if (end == entry->d_name + 5 || *end != 0 || n < 0 || n > 100000)
            continue;
        numbers[count++] = (int)n;
    }
    closedir(dir);
    qsort(numbers, (size_t)count, sizeof numbers[0], by_number);
    for (int i = 0; i < count; ++i) {
        char path[4200], name_path[4300], chip[128] = "";
        snprintf(path, sizeof path, "%s/hwmon%d", base, numbers[i]);
        snprintf(name_path, sizeof name_path, "%s/name", path);
        if (sk_read_text(name_path, chip, sizeof chip) != 0)
            chip[0] = 0;
        visit(path, chip, context);
    }
}
