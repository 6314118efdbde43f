#pragma once
// The HTTP library listens with a backlog of 5 connections, built into it: two hundred
// clients connecting at once overflow it and wait a second for the kernel's SYN retry.
// This finds the process's listening socket on `port` and listens again on it with a
// longer queue (Linux takes a second listen() as a new backlog).
namespace board {

// False when no listening socket on that port was found.
bool widenListenBacklog(int port, int backlog);

}  // namespace board
