#pragma once
// Gives the memory of freed blocks back to the system. The allocator keeps
// freed blocks of the heap for later use, so a program that has just let go
// of a large picture would otherwise stay at the size it had with it.

namespace platform {

void ReturnFreedMemory();

} // namespace platform
