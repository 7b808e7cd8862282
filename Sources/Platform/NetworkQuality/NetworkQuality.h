#pragma once

#include <QByteArray>
#include <QStringList>

// Stand-in for the network-quality tool "networkQuality -c", whose JSON answer
// gives the download and upload capacity in bits per second ("dl_throughput",
// "ul_throughput"), the responsiveness in round trips per minute
// ("responsiveness") and the idle round-trip time in milliseconds ("base_rtt").
// Here the measurement is Debian's speedtest-cli ("speedtest-cli --json
// --secure", about twenty to forty seconds), whose answer is turned into that
// shape; the round trips per minute are those its latency allows.
namespace NetworkQuality {

// The arguments the measuring program is run with.
QStringList measureArguments();

// The network-quality answer made of speedtest-cli's JSON; empty when that is no
// measurement (no download figure), so the caller sees a failed test.
QByteArray fromSpeedtest(const QByteArray& json);

// How long a measurement may take before it is stopped.
constexpr int timeLimitMs = 120 * 1000;

} // namespace NetworkQuality
