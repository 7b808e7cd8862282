/*
 * Answers SMC requests from live kernel files and a text key table. A call encodes the record into
 * 80 bytes; the emulated method decodes it, looks up or writes the key, and encodes a reply whose
 * result byte decides what the call returns. Reads take the two charge keys from battery
 * attributes, and other keys from the hardware-monitor class first and the table second; each
 * source fills the same entry of type, size and bytes. Reads by value skip the record but share
 * that lookup.
 */
#include "smc.h"

#include "battery.h"
#include "hwmon.h"
#include "sensors.h"

#include <fcntl.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

/* Encoding and decoding copy the struct as it lies in memory, so these checks stop the build if a
   changed field shifts the layout. */
_Static_assert(sizeof(sk_smc_record) == SK_SMC_RECORD_SIZE, "the SMC record is 80 bytes");
_Static_assert(offsetof(sk_smc_record, vers_major) == 4, "version block");
_Static_assert(offsetof(sk_smc_record, plimit_version) == 12, "power-limit block");
_Static_assert(offsetof(sk_smc_record, data_size) == 28, "key information size");
_Static_assert(offsetof(sk_smc_record, data_type) == 32, "key information type");
_Static_assert(offsetof(sk_smc_record, data_attributes) == 36, "key information attributes");
_Static_assert(offsetof(sk_smc_record, result) == 40, "result");
_Static_assert(offsetof(sk_smc_record, command) == 42, "command");
_Static_assert(offsetof(sk_smc_record, data32) == 44, "data word");
_Static_assert(offsetof(sk_smc_record, bytes) == 48, "value bytes");

int smc_conn = 0;

uint32_t sk_smc_pack(const char key[4])
{
    /* Each character goes through uint8_t first, so one above 0x7F cannot sign-extend over its
       neighbours. "FNum" packs to 0x464E756D. */
    return ((uint32_t)(uint8_t)key[0] << 24) | ((uint32_t)(uint8_t)key[1] << 16) | ((uint32_t)(uint8_t)key[2] << 8)
        | (uint32_t)(uint8_t)key[3];
}

void sk_smc_unpack(uint32_t code, char out[5])
{
    out[0] = (char)(code >> 24);
    out[1] = (char)(code >> 16);
    out[2] = (char)(code >> 8);
    out[3] = (char)code;
    out[4] = 0;
}

/* The record's fields are naturally aligned with explicit padding, so its memory
 * image is exactly the 80-byte wire layout in host order. */
void sk_smc_encode(const sk_smc_record* record, uint8_t out[SK_SMC_RECORD_SIZE])
{
    memcpy(out, record, SK_SMC_RECORD_SIZE);
}

void sk_smc_decode(const uint8_t in[SK_SMC_RECORD_SIZE], sk_smc_record* record)
{
    memcpy(record, in, SK_SMC_RECORD_SIZE);
}

/* Turns raw value bytes into a number according to the packed type code. The integer and
   fixed-point types are read high byte first; "flt " alone is in host order, matching how
   put_float stores it. */
double sk_smc_decode_value(uint32_t type, uint32_t size, const uint8_t* b)
{
    if (type == sk_smc_pack("flt ")) {
        if (size != 4)
            return NAN;
        float f;
        memcpy(&f, b, 4); /* host (little-endian) order */
        return (double)f;
    }
    /* Unsigned with two fraction bits: bytes 12 C0 are 0x12C0 = 4800, and 4800 / 4 = 1200. */
    if (type == sk_smc_pack("fpe2"))
        return (double)(uint16_t)((b[0] << 8) | b[1]) / 4.0;
    /* Signed with eight fraction bits: 2D 80 is 11648 / 256 = 45.5. The cast through int16_t makes
       FF 80 come out as -0.5 rather than 255.5. */
    if (type == sk_smc_pack("sp78"))
        return (double)(int16_t)(uint16_t)((b[0] << 8) | b[1]) / 256.0;
    if (type == sk_smc_pack("ui16"))
        return (double)(uint16_t)((b[0] << 8) | b[1]);
    if (type == sk_smc_pack("ui32"))
        return (double)(((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3]);
    if (type == sk_smc_pack("ui8 "))
        return (double)b[0];
    return NAN;
}

void sk_smc_key_file(char* buffer, size_t size)
{
    sk_system_path("/var/lib/QueldaToolkit/smc-keys", buffer, size);
}

/* ---- the emulated controller ------------------------------------------------ */

typedef struct {
    uint32_t key;
    uint32_t type;
    uint32_t size;
    uint8_t bytes[32];
} key_entry;

/* Stores the float in host byte order, the order in which the "flt " branch of the decoder reads
   it back. */
static void put_float(key_entry* e, const char* key, double value)
{
    float f = (float)value;
    e->key = sk_smc_pack(key);
    e->type = sk_smc_pack("flt ");
    e->size = 4;
    memcpy(e->bytes, &f, 4);
}

/* State carried from chip to chip during one search. The fan count has to run over the whole walk,
   since a fan's number depends on the chips before it; cpu_temp stays NaN until a processor chip
   has given a reading. */
typedef struct {
    uint32_t wanted;
    int fans;      /* fans seen so far */
    int found;
    key_entry* entry;
    double cpu_temp;
    sk_sensor_files* files;
} hwmon_search;

/* Fan n of the machine (counted over all chips in order) answers F<n>Ac, F<n>Mn and
 * F<n>Mx; FNum is the number of fans; TC0P is the first processor-chip temperature. */
static void smc_visit_chip(const char* dir, const sk_hwmon_chip* chip, void* context)
{
    hwmon_search* s = context;
    char path[4400];
    for (int i = 1; i <= SK_MAX_FANS; ++i) {
        const uint16_t bit = (uint16_t)(1u << (i - 1));
        if (!(chip->fan_input & bit))
            continue;
        long long rpm;
        snprintf(path, sizeof path, "%s/fan%d_input", dir, i);
        if (sk_read_long(path, &rpm) != 0) {
            /* An unreadable fan is skipped before it is counted, so the fans after it move down by
               one number. */
            s->files->stale = 1;
            continue;
        }
        /* Counting continues after a match and past the tenth fan, because FNum needs the total.
           Keys exist for numbers 0 to 9 only, as the number is a single digit in the key. With two
           fans on the first chip, the first fan of the next chip is number 2 and answers F2Ac. */
        int n = s->fans++;
        if (n > 9 || s->found)
            continue;
        char key[5];
        static const char* const suffix[] = {"Ac", "Mn", "Mx"};
        static const char* const file[] = {"input", "min", "max"};
        const uint16_t present[] = {chip->fan_input, chip->fan_min, chip->fan_max};
        for (int k = 0; k < 3; ++k) {
            key[0] = 'F';
            key[1] = (char)('0' + n);
            key[2] = suffix[k][0];
            key[3] = suffix[k][1];
            key[4] = 0;
            if (sk_smc_pack(key) != s->wanted)
                continue;
            long long value = rpm;
            snprintf(path, sizeof path, "%s/fan%d_%s", dir, i, file[k]);
            /* The actual speed was read above and is reused. A minimum or maximum counts as found
               only if it was listed and can be read; otherwise the search ends without it and the
               lookup turns to the table. */
            if (k == 0 || ((present[k] & bit) && sk_read_long(path, &value) == 0)) {
                put_float(s->entry, key, (double)value);
                s->found = 1;
            }
        }
    }
    /* The NaN test keeps the first processor temperature: later chips are not read once one has
       answered. Within a chip, inputs that fail are passed over until one can be read. */
    if (isnan(s->cpu_temp) && sk_hwmon_is_cpu_chip(chip->name)) {
        for (int i = 1; i <= SK_MAX_TEMPS; ++i) {
            long long milli;
            if (!(chip->temp_input & (1ull << (i - 1))))
                continue;
            snprintf(path, sizeof path, "%s/temp%d_input", dir, i);
            if (sk_read_long(path, &milli) == 0) {
                s->cpu_temp = (double)milli / 1000.0;
                break;
            }
            s->files->stale = 1;
        }
    }
}

/* Walks all chips once and then builds the answer from what the walk collected. Fan keys are
   filled in during the walk; FNum and TC0P can be settled only after it. The entry must arrive
   zeroed, since only the bytes in use are written. */
static int hwmon_key(sk_sensor_files* files, uint32_t key, key_entry* out)
{
    hwmon_search s = {key, 0, 0, out, NAN, files};
    sk_hwmon_each(files, smc_visit_chip, &s);
    if (s.found)
        return 0;
    /* With no readable fan the key is left to the table instead of being answered with 0. */
    if (key == sk_smc_pack("FNum") && s.fans > 0) {
        out->key = key;
        out->type = sk_smc_pack("ui8 ");
        out->size = 1;
        out->bytes[0] = (uint8_t)(s.fans > 255 ? 255 : s.fans);
        return 0;
    }
    /* Fixed point with eight fraction bits, high byte first: 45.5 degrees becomes 11648 = 0x2D80,
       stored as 2D 80. Readings at or beyond 128 degrees either way are not answered here. */
    if (key == sk_smc_pack("TC0P") && !isnan(s.cpu_temp) && s.cpu_temp > -128 && s.cpu_temp < 128) {
        int16_t v = (int16_t)lround(s.cpu_temp * 256.0);
        out->key = key;
        out->type = sk_smc_pack("sp78");
        out->size = 2;
        out->bytes[0] = (uint8_t)((uint16_t)v >> 8);
        out->bytes[1] = (uint8_t)v;
        return 0;
    }
    return -1;
}

/* One line of the key table: "KEY:TYPE:HEX", for example "BCLM:ui8 :50". */
static int parse_line(const char* line, key_entry* e)
{
    size_t len = strlen(line);
    /* The separators sit at fixed places, so the type always takes four characters and a short one
       needs its trailing space. Ten characters are enough to pass: a line with nothing after the
       second colon gives an entry of size 0. */
    if (len < 10 || line[4] != ':' || line[9] != ':')
        return -1;
    const char* hex = line + 10;
    size_t digits = 0;
    while (hex[digits] && hex[digits] != '\n' && hex[digits] != '\r' && hex[digits] != ' ')
        ++digits;
    /* Two digits make one byte and the entry holds 32 of them. In "BCLM:ui8 :50" there are two
       digits, so the size is 1 and the byte is 0x50, that is 80. */
    if (digits % 2 != 0 || digits / 2 > 32)
        return -1;
    memset(e, 0, sizeof *e);
    e->key = sk_smc_pack(line);
    e->type = sk_smc_pack(line + 5);
    e->size = (uint32_t)(digits / 2);
    for (size_t i = 0; i < e->size; ++i) {
        char pair[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end = NULL;
        long v = strtol(pair, &end, 16);
        /* strtol stops at the first character that is no hex digit, so a pair such as "5g" ends
           early and the whole line is rejected. */
        if (end != pair + 2)
            return -1;
        e->bytes[i] = (uint8_t)v;
    }
    return 0;
}

/* Reads the table from the top and takes the first line with the key. Comment lines and lines that
   do not parse are passed over, so one bad line does not hide the others. */
static int file_key(sk_sensor_files* files, uint32_t key, key_entry* out)
{
    if (!files->key_table)
        return -1;
    char path[4096];
    sk_smc_key_file(path, sizeof path);
    FILE* f = fopen(path, "re");
    /* The listing said the table was there, so failing to open it means the listing is out of
       date. */
    if (!f) {
        files->stale = 1;
        return -1;
    }
    char line[256];
    int found = -1;
    while (fgets(line, sizeof line, f)) {
        key_entry e;
        if (line[0] == '#' || parse_line(line, &e) != 0 || e.key != key)
            continue;
        *out = e;
        found = 0;
        break;
    }
    fclose(f);
    return found;
}

/* An attribute of the internal battery's power-supply entry, when the driver has it. */
static int battery_attribute(const char* name, char* out, size_t size)
{
    char dir[4096];
    if (sk_battery_dir(dir, sizeof dir) != 0)
        return -1;
    snprintf(out, size, "%s/%s", dir, name);
    return access(out, F_OK) == 0 ? 0 : -1;
}

/* Writes into an attribute that exists already; creating it would only hide a
 * missing driver. */
static int write_attribute(const char* path, const char* text)
{
    /* Without O_CREAT a missing attribute makes open fail, which is how the absence reaches the
       caller. */
    int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const size_t len = strlen(text);
    /* The text has to go out in a single write: a short write counts as failure and is not
       continued. The close result counts too, so an error reported only then is not lost. */
    const int ok = write(fd, text, len) == (ssize_t)len;
    return close(fd) == 0 && ok ? 0 : -1;
}

/* The charge-inhibit key CHTE exists where the battery's driver lets charging be
 * held (the power-supply attribute charge_behaviour) and nowhere else: 4 bytes,
 * the little-endian 1 while charging is inhibited. */
static int charge_behaviour_path(char* out, size_t size)
{
    return battery_attribute("charge_behaviour", out, size);
}

static int charge_key(uint32_t key, key_entry* out)
{
    char path[4300], text[128];
    if (charge_behaviour_path(path, sizeof path) != 0 || sk_read_text(path, text, sizeof text) != 0)
        return -1;
    /* The kernel lists every behaviour with the current one in brackets. */
    const char* open_bracket = strchr(text, '[');
    const char* current = open_bracket ? open_bracket + 1 : text;
    out->key = key;
    out->type = sk_smc_pack("ui32");
    out->size = 4;
    /* Only the first byte is set; the other three stay zero from the clearing in lookup_in, which
       gives the little-endian 1 or 0. */
    out->bytes[0] = strncmp(current, "inhibit-charge", 14) == 0;
    return 0;
}

/* Tests for the attribute before the size, so a machine without it reports a missing key whatever
   was sent. Any nonzero value inhibits charging and zero returns to "auto". */
static int charge_write(uint32_t size, const uint8_t* bytes)
{
    char path[4300];
    if (charge_behaviour_path(path, sizeof path) != 0)
        return SK_SMC_RESULT_KEY_NOT_FOUND;
    if (size != 4)
        return SK_SMC_RESULT_BAD_ARGUMENT;
    const uint32_t value = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
    return write_attribute(path, value ? "inhibit-charge\n" : "auto\n") == 0 ? 0 : SK_SMC_RESULT_BAD_ARGUMENT;
}

/* The charge level the battery's firmware holds, BCLM (1 byte, percent): the
 * power-supply attribute charge_control_end_threshold, with
 * charge_control_start_threshold kept five points below it where the driver has
 * one (thinkpad_acpi, huawei-wmi and system76_acpi do; asus-wmi and lg-laptop offer
 * the end only). The key exists only where the driver has the end threshold; an
 * entry of the key table never stands in for it. */
static int level_key(uint32_t key, key_entry* out)
{
    char path[4300];
    long long end;
    /* A threshold outside 0 to 100 is no valid percentage for the key, so the key then counts as
       absent. */
    if (battery_attribute("charge_control_end_threshold", path, sizeof path) != 0 || sk_read_long(path, &end) != 0
        || end < 0 || end > 100)
        return -1;
    out->key = key;
    out->type = sk_smc_pack("ui8 ");
    out->size = 1;
    out->bytes[0] = (uint8_t)end;
    return 0;
}

static int write_number(const char* path, long value)
{
    char text[32];
    snprintf(text, sizeof text, "%ld\n", value);
    /* An empty path stands for an attribute the driver does not have and counts as written, so
       callers need no separate case for drivers without a start threshold. */
    return path[0] ? write_attribute(path, text) : 0;
}

static int write_pair(const char* first, long a, const char* second, long b)
{
    /* The order of the arguments is the order of the writes, and the second is not attempted once
       the first has failed. */
    return write_number(first, a) != 0 || write_number(second, b) != 0 ? -1 : 0;
}

static int level_write(uint32_t size, const uint8_t* bytes)
{
    char end[4300], start[4300] = "";
    long long current;
    if (battery_attribute("charge_control_end_threshold", end, sizeof end) != 0)
        return SK_SMC_RESULT_KEY_NOT_FOUND;
    /* Zero is refused although level_key can report it, so the accepted levels are 1 to 100. */
    if (size != 1 || bytes[0] == 0 || bytes[0] > 100)
        return SK_SMC_RESULT_BAD_ARGUMENT;
    if (battery_attribute("charge_control_start_threshold", start, sizeof start) != 0)
        start[0] = 0;
    const long level = bytes[0];
    /* 100 is charging as usual: charge whenever below it. */
    const long from = level >= 100 ? 0 : level - 5 > 0 ? level - 5 : 0;
    /* Drivers refuse a start above the end in force, so a lower level moves the start
     * first and a higher one the end; a refusal is tried once the other way round. */
    const int raising = sk_read_long(end, &current) != 0 || level >= current;
    int failed = raising ? write_pair(end, level, start, from) : write_pair(start, from, end, level);
    if (failed)
        failed = raising ? write_pair(start, from, end, level) : write_pair(end, level, start, from);
    return failed ? SK_SMC_RESULT_BAD_ARGUMENT : 0;
}

/* Finds a key in the source responsible for it. The entry is cleared first because the sources
   rely on unused bytes being zero. The charge keys return directly, so a failure there ends the
   lookup; for other keys a live reading wins over a table entry of the same name. */
static int lookup_in(sk_sensor_files* files, uint32_t key, key_entry* out)
{
    memset(out, 0, sizeof *out);
    if (key == sk_smc_pack("CHTE"))
        return charge_key(key, out);
    if (key == sk_smc_pack("BCLM"))
        return level_key(key, out);
    if (hwmon_key(files, key, out) == 0)
        return 0;
    return file_key(files, key, out);
}

/* Lists the sensor folders afresh for a single key, so reading a value through the record, with
   its two requests, lists them twice. Frequent readers keep a listing and use sk_smc_value_in. */
static int lookup(uint32_t key, key_entry* out)
{
    sk_sensor_files files;
    sk_sensor_files_learn(&files);
    return lookup_in(&files, key, out);
}

/* The same answer as a read through the controller's call, without the record. */
double sk_smc_value_in(sk_sensor_files* files, const char* key)
{
    key_entry e;
    if (!key || strlen(key) != 4 || lookup_in(files, sk_smc_pack(key), &e) != 0)
        return NAN;
    return sk_smc_decode_value(e.type, e.size, e.bytes);
}

/* Replaces one key's bytes in the table: under an exclusive lock, written to a
 * temporary file and renamed over the table, so a reader never sees half a file. */
static int write_key(uint32_t key, uint32_t size, const uint8_t* bytes)
{
    char path[4096], tmp[4200], lockpath[4200];
    sk_smc_key_file(path, sizeof path);
    snprintf(tmp, sizeof tmp, "%s.new", path);
    /* The lock is a file of its own because the rename puts a new file in the table's place; a
       lock on the table would stay with the old one. It covers reading as well as renaming, so two
       writers cannot lose each other's change. */
    snprintf(lockpath, sizeof lockpath, "%s.lock", path);
    int lock = open(lockpath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return SK_SMC_RESULT_BAD_ARGUMENT;
    flock(lock, LOCK_EX);
    /* Stays in force when the table cannot be opened or has no line with the key: a write never
       adds a key. */
    int result = SK_SMC_RESULT_KEY_NOT_FOUND;
    FILE* in = fopen(path, "re");
    FILE* out = in ? fopen(tmp, "we") : NULL;
    if (in && out) {
        char line[256];
        while (fgets(line, sizeof line, in)) {
            key_entry e;
            if (line[0] != '#' && parse_line(line, &e) == 0 && e.key == key) {
                /* A key keeps its size: a write of another length is refused, and the old line is
                   copied on unchanged. */
                if (e.size != size) {
                    result = SK_SMC_RESULT_BAD_ARGUMENT;
                } else {
                    char name[5], type[5];
                    sk_smc_unpack(e.key, name);
                    sk_smc_unpack(e.type, type);
                    /* Name and type come from the old line, so only the value changes. Writing
                       byte 0x50 to a one-byte "ui8 " key ends its line in ":50". */
                    fprintf(out, "%s:%s:", name, type);
                    for (uint32_t i = 0; i < size; ++i)
                        fprintf(out, "%02x", bytes[i]);
                    fputc('\n', out);
                    result = 0;
                    continue;
                }
            }
            fputs(line, out);
            if (!strchr(line, '\n'))
                fputc('\n', out);
        }
    }
    if (in)
        fclose(in);
    if (out) {
        /* The data must reach the disk before the rename; otherwise a crash could leave the new
           name on an incomplete table. */
        int ok = fflush(out) == 0 && fsync(fileno(out)) == 0;
        fclose(out);
        if (result == 0 && (!ok || rename(tmp, path) != 0))
            result = SK_SMC_RESULT_BAD_ARGUMENT;
        /* Anything but success discards the temporary file and leaves the table as it was. */
        if (result != 0)
            unlink(tmp);
    }
    flock(lock, LOCK_UN);
    close(lock);
    return result;
}

/* The controller's side of the structure-method call: decodes the request bytes,
 * answers it, and encodes the reply. */
static int emulated_method(uint32_t selector, const uint8_t* input, size_t in_size, uint8_t* output, size_t* out_size)
{
    if (selector != SK_SMC_SELECTOR || in_size != SK_SMC_RECORD_SIZE || *out_size != SK_SMC_RECORD_SIZE)
        return -1;
    sk_smc_record request, reply;
    sk_smc_decode(input, &request);
    /* Clearing the reply presets the result byte to 0, success, so the branches below set it only
       on failure or from a write's return code. */
    memset(&reply, 0, sizeof reply);
    reply.key = request.key;
    reply.command = request.command;
    key_entry e;
    switch (request.command) {
    case SK_SMC_CMD_READ_KEYINFO:
        if (lookup(request.key, &e) != 0) {
            reply.result = SK_SMC_RESULT_KEY_NOT_FOUND;
            break;
        }
        reply.data_size = e.size;
        reply.data_type = e.type;
        break;
    case SK_SMC_CMD_READ_BYTES:
        if (lookup(request.key, &e) != 0) {
            reply.result = SK_SMC_RESULT_KEY_NOT_FOUND;
            break;
        }
        /* The count comes from the request and the value field has 32 bytes, so it is checked
           before anything is copied. */
        if (request.data_size > 32) {
            reply.result = SK_SMC_RESULT_BAD_ARGUMENT;
            break;
        }
        reply.data_size = request.data_size;
        /* Copies no more than either side has. Asking for 4 bytes of a 2-byte key returns its two
           bytes followed by two zeros, with the requested 4 as the size. */
        memcpy(reply.bytes, e.bytes, request.data_size < e.size ? request.data_size : e.size);
        break;
    case SK_SMC_CMD_WRITE_BYTES:
        if (request.data_size > 32)
            reply.result = SK_SMC_RESULT_BAD_ARGUMENT;
        else if (request.key == sk_smc_pack("CHTE"))
            reply.result = (uint8_t)charge_write(request.data_size, request.bytes);
        else if (request.key == sk_smc_pack("BCLM"))
            reply.result = (uint8_t)level_write(request.data_size, request.bytes);
        else
            reply.result = (uint8_t)write_key(request.key, request.data_size, request.bytes);
        break;
    default:
        reply.result = SK_SMC_RESULT_BAD_ARGUMENT;
        break;
    }
    sk_smc_encode(&reply, output);
    *out_size = SK_SMC_RECORD_SIZE;
    return 0;
}

int sk_smc_open(void)
{
    if (smc_conn != 0)
        return 0;
    /* The emulated controller is always present; its keys may still be absent. */
    smc_conn = 1;
    return 0;
}

int sk_smc_call(const sk_smc_record* in, sk_smc_record* out)
{
    if (smc_conn == 0 && sk_smc_open() != 0)
        return -1;
    uint8_t input[SK_SMC_RECORD_SIZE], output[SK_SMC_RECORD_SIZE];
    size_t out_size = SK_SMC_RECORD_SIZE;
    sk_smc_encode(in, input);
    memset(output, 0, sizeof output);
    if (emulated_method(SK_SMC_SELECTOR, input, sizeof input, output, &out_size) != 0)
        return -1;
    /* Decoded before the result is tested, so after a refused request the caller can still read
       the reason from out->result. */
    sk_smc_decode(output, out);
    return out->result == 0 ? 0 : -1;
}
