// The wireless LAN switch and address.
//
// Each console has its own wireless address. The stand-in gives the running program one fixed address
// (02:00:00:4b:4d:01, a locally administered one), so that runs are repeatable; a test or a host
// option that needs several consoles on one machine gives each its own address.
#pragma once

#include <cstdint>

// Writes the 6-byte address of the wireless adapter; returns 0.
int sceWlanGetEtherAddr(uint8_t* etherAddr);
// The address the stand-in reports from now on.
void PlatformSetEtherAddr(const uint8_t etherAddr[6]);
// The wireless LAN switch: 1 on (the stand-in's default), 0 off.
int sceWlanGetSwitchState();
// The switch position the stand-in reports from now on (tests).
void PlatformSetWlanSwitch(int on);
