// What a connected stream socket's peer has done, asked of the system without reading: a program
// whose event loop was busy may not have been told yet that the peer closed its side.
#pragma once

namespace socketpeer {

// The peer of the connected socket `descriptor` has closed its side (or reset the connection),
// also while bytes it sent before still wait unread; true as well for a descriptor that is no
// open socket. Never blocks.
bool PeerClosed(int descriptor);

} // namespace socketpeer
