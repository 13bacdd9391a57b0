#pragma once
// The program reports socket failures with the classic Windows Sockets error numbers, so one table
// of texts serves every platform. These map the POSIX errors onto those numbers.

namespace quillon {

inline constexpr int kWsaWouldBlock = 10035;
inline constexpr int kWsaNotSocket = 10038;
inline constexpr int kWsaTimedOut = 10060;
inline constexpr int kWsaNameTooLong = 10063;
inline constexpr int kWsaHostNotFound = 11001;
inline constexpr int kWsaTryAgain = 11002;
inline constexpr int kWsaNoRecovery = 11003;
inline constexpr int kWsaNoData = 11004;

// errno value -> Windows Sockets number (0 stays 0; an errno without a counterpart keeps its own
// value, which the text table then reports as unknown).
int WinsockErrorFromErrno(int error);
// getaddrinfo() result -> 11001..11004.
int WinsockErrorFromLookup(int gaiError);

}  // namespace quillon
