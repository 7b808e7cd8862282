/* The charge helper: a root daemon that holds the internal battery at the limit
 * the application writes to the limit file: through the battery's own charge
 * threshold where its driver has one, else by stopping charging through the SMC
 * when the charge reaches the limit and allowing it again 5 points below. It
 * takes no arguments, prints nothing and keeps no state beyond one run. */

#include "battery.h"
#include "smcwriter.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

/* Allows charging (non-zero) or stops it; true when the controller took it. */
static int set_charging(int charging)
{
    if (sk_smc_has_key("CHTE")) {
        const uint8_t value[4] = {(uint8_t)((charging & 0xff) ^ 1), 0, 0, 0};
        return sk_smc_write("CHTE", value, sizeof value);
    }
    const uint8_t byte = charging ? 0x00 : 0x02;
    const int first = sk_smc_write("CH0B", &byte, 1);
    const int second = sk_smc_write("CH0C", &byte, 1);
    return first && second;
}

/* Where the battery's driver has a charge threshold (the SMC key BCLM), the
 * firmware itself holds the level: it is written (100 when there is no limit), read
 * back, and written again whenever it reads otherwise, since some firmware forgets
 * it at boot. True when the level reads back as wanted. */
static int hold_level(int limit)
{
    const uint8_t wanted = (uint8_t)(limit > 0 ? limit : 100);
    uint8_t now = 0;
    if (sk_smc_read("BCLM", &now, 1) && now == wanted)
        return 1;
    return sk_smc_write("BCLM", &wanted, 1) && sk_smc_read("BCLM", &now, 1) && now == wanted;
}

/* Milliseconds between passes: a minute, or less when a test asks for it. */
static long pass_interval_ms(void)
{
    const char* text = getenv("QUELDA_CHARGE_PASS_MS");
    if (text) {
        char* end = NULL;
        long ms = strtol(text, &end, 10);
        if (end != text && *end == 0 && ms > 0 && ms < 60000)
            return ms;
    }
    return 60000;
}

int main(void)
{
    /* The stop signals are taken synchronously between passes, so the allowing
     * write never interrupts a write of the loop halfway. */
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, NULL);

    const long interval = pass_interval_ms();
    int inhibited = 0;
    /* A run killed while charging was stopped leaves it stopped; the next run
     * starts from allowed. */
    char battery[4096];
    if (sk_battery_dir(battery, sizeof battery) == 0)
        set_charging(1);

    for (;;) {
        const int limit = sk_charge_limit();
        const int capacity = sk_battery_capacity();
        if (sk_smc_has_key("BCLM") && hold_level(limit)) {
            /* The firmware holds the level; charging is not also stopped by hand. */
            if (inhibited && set_charging(1))
                inhibited = 0;
        } else if (limit > 0 && capacity >= 0) {
            if (!inhibited && capacity >= limit) {
                if (set_charging(0))
                    inhibited = 1;
            } else if (inhibited && capacity <= limit - 5) {
                if (set_charging(1))
                    inhibited = 0;
            }
        } else if (inhibited) {
            if (set_charging(1))
                inhibited = 0;
        }

        struct timespec wait = {interval / 1000, (interval % 1000) * 1000000L};
        int signal;
        do
            signal = sigtimedwait(&stop, NULL, &wait);
        while (signal < 0 && errno == EINTR);
        if (signal == SIGTERM || signal == SIGINT) {
            if (sk_smc_has_key("BCLM"))
                hold_level(0);
            set_charging(1);
            _exit(0);
        }
    }
}
