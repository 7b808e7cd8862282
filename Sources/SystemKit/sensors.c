/*
 * Turns hardware-monitor and thermal-zone files into named Celsius readings, and those into one
 * processor temperature. The temperature functions that take no listing build one on the stack and
 * pass it to their "_in" variants, which open just what the listing marked. The walk hands over
 * each reading as it is made, so the processor temperature is gathered by an accumulator running
 * inside the walk. A file that fails marks the listing stale and the walk goes on. SMC keys are
 * the last resort.
 */
#include "sensors.h"

#include "hwmon.h"
#include "smc.h"

#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Asks the controller twice: the key information yields type and size, then a second request
   carrying that size fetches the bytes. */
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
    /* Saved before the reply is cleared, because the answer to the byte read carries no type. */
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

void sk_sensor_files_learn(sk_sensor_files* files)
{
    /* Must come first: it clears the whole struct, which would wipe key_table if that were set
       earlier. */
    sk_hwmon_learn(files);
    char path[4096];
    sk_smc_key_file(path, sizeof path);
    files->key_table = access(path, F_OK) == 0;
}

typedef struct {
    sk_sensor_callback callback;
    void* context;
    sk_sensor_files* files;
    /* Counts hardware-monitor readings only; zero after the walk is what brings in the thermal
       zones. */
    int count;
} sensor_walk;

/* Each temperature input of a chip is one sensor named by its label; the chips
 * that measure the processor get the prefix "CPU " so callers can tell them apart. */
static void sensors_visit_chip(const char* dir, const sk_hwmon_chip* chip, void* context)
{
    sensor_walk* walk = context;
    for (int i = 1; i <= SK_MAX_TEMPS; ++i) {
        const uint64_t bit = 1ull << (i - 1);
        if (!(chip->temp_input & bit))
            continue;
        char path[4400], label[96], name[128];
        long long milli;
        snprintf(path, sizeof path, "%s/temp%d_input", dir, i);
        if (sk_read_long(path, &milli) != 0) {
            walk->files->stale = 1;
            continue;
        }
        snprintf(path, sizeof path, "%s/temp%d_label", dir, i);
        if (!(chip->temp_label & bit) || sk_read_text(path, label, sizeof label) != 0 || label[0] == 0)
            snprintf(label, sizeof label, "temp%d", i);
        /* The precisions keep the longer form at 40 + 1 + 80 characters plus the terminator, 122
           bytes of the 128. */
        if (sk_hwmon_is_cpu_chip(chip->name))
            snprintf(name, sizeof name, "CPU %s", label);
        else
            snprintf(name, sizeof name, "%.40s %.80s", chip->name[0] ? chip->name : "hwmon", label);
        walk->count++;
        walk->callback(name, walk->context, (double)milli / 1000.0);
    }
}

/* Machines without hardware-monitor temperatures may still have thermal zones. */
static void thermal_zones(sensor_walk* walk)
{
    char base[4096];
    sk_system_path("/sys/class/thermal", base, sizeof base);
    for (int i = 0; i < SK_MAX_ZONES; ++i) {
        if (!(walk->files->zones & (1ull << i)))
            continue;
        char path[4200], type[96], name[128];
        long long milli;
        snprintf(path, sizeof path, "%s/thermal_zone%d/temp", base, i);
        if (sk_read_long(path, &milli) != 0) {
            walk->files->stale = 1;
            continue;
        }
        snprintf(path, sizeof path, "%s/thermal_zone%d/type", base, i);
        if (sk_read_text(path, type, sizeof type) != 0)
            snprintf(type, sizeof type, "zone%d", i);
        /* Zones have no chip name to judge by, so the type text decides: "x86_pkg_temp" contains
           "pkg" and becomes "CPU x86_pkg_temp". */
        int cpu = strstr(type, "pkg") || strstr(type, "cpu") || strstr(type, "CPU") || strstr(type, "soc");
        snprintf(name, sizeof name, "%s%s", cpu ? "CPU " : "", type);
        walk->callback(name, walk->context, (double)milli / 1000.0);
    }
}

void sk_each_temperature_sensor_in(sk_sensor_files* files, sk_sensor_callback callback, void* context)
{
    if (!callback)
        return;
    sensor_walk walk = {callback, context, files, 0};
    sk_hwmon_each(files, sensors_visit_chip, &walk);
    if (walk.count == 0)
        thermal_zones(&walk);
}

void sk_each_temperature_sensor(sk_sensor_callback callback, void* context)
{
    sk_sensor_files files;
    sk_sensor_files_learn(&files);
    sk_each_temperature_sensor_in(&files, callback, context);
}

typedef struct {
    double sum;
    int count;
    double max;
} accumulator;

/* Sums processor sensors for an average and keeps the highest of all plausible readings as a
   substitute. Written as a negated range, the test also drops NaN. */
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

/* Prefers the mean of the processor sensors, then the hottest plausible sensor, then the first
   plausible SMC key. With CPU readings of 50 and 60 and a drive at 70 the result is 55; without
   the CPU readings it is 70. */
double sk_cpu_temperature_in(sk_sensor_files* files)
{
    accumulator acc = {0, 0, -1};
    sk_each_temperature_sensor_in(files, accumulate, &acc);
    if (acc.count > 0)
        return acc.sum / acc.count;
    if (acc.max > 0)
        return acc.max;
    static const char* const keys[] = {"TC0P", "TC0D", "TC0E", "TC0F", "TCXC", "TC0H"};
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        double v = sk_smc_value_in(files, keys[i]);
        if (v > 5 && v < 130)
            return v;
    }
    return NAN;
}

double sk_cpu_temperature(void)
{
    sk_sensor_files files;
    sk_sensor_files_learn(&files);
    return sk_cpu_temperature_in(&files);
}
