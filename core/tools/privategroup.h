// The user's private group: a group that is the user's alone, as a umask of 002 and a group per user give it.
// A folder that only this group may write is as closed to others as one that only its owner may write.
#pragma once

// True when gid is the private group of the user this process runs as: the user's primary group, named as the
// user, with no member but the user, and the primary group of no other account. Any doubt (a name service
// that cannot be asked, an account list that cannot be read) answers false.
bool IsPrivateGroupOfUser(unsigned gid);
