#ifndef SYSTEMKIT_SMC_H
#define SYSTEMKIT_SMC_H

/* The system management controller (SMC) connection, record and call shared by
 * the sensor reader and the charge writer. On this system the controller is an
 * emulation: a key table kept in one file under the system root (so every program
 * sees the same keys), with fan and temperature keys fed live from the kernel's
 * hardware-monitor class where the machine has them, and the charge keys (CHTE,
 * charging held; BCLM, the level the firmware holds) backed by the battery's
 * power-supply attributes where its driver has them, never by the table. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 80-byte request and reply record, host byte order unless said otherwise. */
typedef struct {
    uint32_t key;       /*  0: four characters, the first in the most significant byte */
    uint8_t vers_major; /*  4 */
    uint8_t vers_minor;
    uint8_t vers_build;
    uint8_t vers_reserved;
    uint16_t vers_release;   /*  8 */
    uint8_t pad0[2];         /* 10 */
    uint16_t plimit_version; /* 12 */
    uint16_t plimit_length;
    uint32_t plimit_cpu;
    uint32_t plimit_gpu;
    uint32_t plimit_mem;
    uint32_t data_size;      /* 28: key information */
    uint32_t data_type;      /* 32: four-character code packed like the key */
    uint8_t data_attributes; /* 36 */
    uint8_t pad1[3];
    uint8_t result; /* 40: 0 = success */
    uint8_t status;
    uint8_t command; /* 42 */
    uint8_t pad2;
    uint32_t data32;   /* 44 */
    uint8_t bytes[32]; /* 48: value bytes in the SMC's own order */
} sk_smc_record;

enum {
    SK_SMC_RECORD_SIZE = 80,
    SK_SMC_SELECTOR = 2,
    SK_SMC_CMD_READ_BYTES = 5,
    SK_SMC_CMD_WRITE_BYTES = 6,
    SK_SMC_CMD_READ_KEYINFO = 9,
    SK_SMC_RESULT_KEY_NOT_FOUND = 0x84,
    SK_SMC_RESULT_BAD_ARGUMENT = 0x89
};

/* The process-wide connection: 0 until the first routine opens it; never closed. */
extern int smc_conn;

/* Opens smc_conn when it is 0; 0 on success, -1 when there is no controller. */
int sk_smc_open(void);

/* One structure-method call with selector 2: 0 when the call succeeded and the
 * reply's result byte is 0, else -1. `out` is always filled when the call ran. */
int sk_smc_call(const sk_smc_record* in, sk_smc_record* out);

/* Four key characters packed into 32 bits, first character most significant. */
uint32_t sk_smc_pack(const char key[4]);
/* The inverse, into a NUL-terminated five-byte buffer. */
void sk_smc_unpack(uint32_t code, char out[5]);

/* The record as its 80 bytes and back. */
void sk_smc_encode(const sk_smc_record* record, uint8_t out[SK_SMC_RECORD_SIZE]);
void sk_smc_decode(const uint8_t in[SK_SMC_RECORD_SIZE], sk_smc_record* record);

/* A value by its data type: "flt " (size 4), "fpe2", "sp78", "ui8 ", "ui16",
 * "ui32"; NaN for any other type or size. */
double sk_smc_decode_value(uint32_t type, uint32_t size, const uint8_t* bytes);

/* Where the key table lives: <system root>/var/lib/QueldaToolkit/smc-keys. */
void sk_smc_key_file(char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
