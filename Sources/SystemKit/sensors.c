#include "sensors.h"

#include "hwmon.h"
#include "smc.h"

#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

double sk_smc_value(const char* key)
{
    if (!key || strlen(key) != 4)
        return NAN;
    if (sk_smc_open() != 0)
        return NAN;
    sk_smc_record request, reply;
    memset(&request, 0, sizeof request);
    request.key = sk_smc_pack(key);
    request.command = SK_SMC_CMD_READ_KEYINFO;
    memset(&reply, 0, sizeof reply);
    if (sk_smc_call(&request, &reply) != 0)
        return NAN;
    uint32_t size = reply.data_size;
    uint32_t type = reply.data_type;
    if (size > 32)
        return NAN;
    request.data_size = size;
    request.command = SK_SMC_CMD_READ_BYTES;
    memset(&reply, 0, sizeof reply);
    if (sk_smc_call(&request, &reply) != 0)
        return NAN;
    return sk_smc_decode_value(type, size, reply.bytes);
}

typedef struct {
    sk_sensor_callback callback;
    void* context;
    int count;
} sensor_walk;

/* Each temperature input of a chip is one sensor named by its label; the chips
 * that measure the processor get the prefix "CPU " so callers can tell them apart. */
static void visit_chip(const char* dir, const char* chip, void* context)
{
    sensor_walk* walk = context;
    for (int i = 1; i <= 64; ++i) {
        char path[4400], label[96], name[128];
        long long milli;
        snprintf(path, sizeof path, "%s/temp%d_input", dir, i);
        if (sk_read_long(path, &milli) != 0)
            continue;
        snprintf(path, sizeof path, "%s/temp%d_label", dir, i);
        if (sk_read_text(path, label, sizeof label) != 0 || label[0] == 0)
            snprintf(label, sizeof label, "temp%d", i);
        if (sk_hwmon_is_cpu_chip(chip))
            snprintf(name, sizeof name, "CPU %s", label);
        else
            snprintf(name, sizeof name, "%.40s %.80s", chip[0] ? chip : "hwmon", label);
        walk->count++;
        walk->callback(name, walk->context, (double)milli / 1000.0);
    }
}

/* Machines without hardware-monitor temperatures may still have thermal zones. */
static void thermal_zones(sensor_walk* walk)
{
    char base[4096];
    sk_system_path("/sys/class/thermal", base, sizeof base);
    for (int i = 0; i < 64; ++i) {
        char path[4200], type[96], name[128];
        long long milli;
        snprintf(path, sizeof path, "%s/thermal_zone%d/temp", base, i);
        if (sk_read_long(path, &milli) != 0)
            continue;
        snprintf(path, sizeof path, "%s/thermal_zone%d/type", base, i);
        if (sk_read_text(path, type, sizeof type) != 0)
            snprintf(type, sizeof type, "zone%d", i);
        int cpu = strstr(type, "pkg") || strstr(type, "cpu") || strstr(type, "CPU") || strstr(type, "soc");
        snprintf(name, sizeof name, "%s%s", cpu ? "CPU " : "", type);
        walk->callback(name, walk->context, (double)milli / 1000.0);
    }
}

void sk_each_temperature_sensor(sk_sensor_callback callback, void* context)
{
    if (!callback)
        return;
    sensor_walk walk = {callback, context, 0};
    sk_hwmon_each(visit_chip, &walk);
    if (walk.count == 0)
        thermal_zones(&walk);
}

typedef struct {
    double sum;
    int count;
    double max;
} accumulator;

static void accumulate(const char* name, void* context, double value)
{
    accumulator* acc = context;
    if (!(value > 5 && value < 130))
        return;
    if (strstr(name, "tdie") || strstr(name, "CPU")) {
        acc->sum += value;
        acc->count += 1;
    }
    if (value > acc->max)
        acc->max = value;
}

double sk_cpu_temperature(void)
{
    accumulator acc = {0, 0, -1};
    sk_each_temperature_sensor(accumulate, &acc);
    if (acc.count > 0)
        return acc.sum / acc.count;
    if (acc.max > 0)
        return acc.max;
    static const char* const keys[] = {"TC0P", "TC0D", "TC0E", "TC0F", "TCXC", "TC0H"};
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        double v = sk_smc_value(keys[i]);
        if (v > 5 && v < 130)
            return v;
    }
    return NAN;
}
