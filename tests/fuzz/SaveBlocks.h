// The save blocks of the game state in the order a save file holds them (the save task's table, then
// the bonus jigsaw file), shared by the save-block fuzz target and its seed writer.
#pragma once

#include <cstdint>

#include "game/state/bixSaveData.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"
#include "game/state/qujCrossword.h"
#include "game/state/tezRoom.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraPsyData.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace fuzz {

// Pairs the two accessors of one block, so code can walk the blocks without knowing their types:
// data passes as an untyped pointer with a signed 32-bit byte count. The two pointer types differ,
// so swapping getter and setter within an entry fails to compile, but a getter beside another
// block's setter compiles unnoticed.
struct SaveBlock {
  void* (*get)(int32_t* size);
  void (*set)(const void* data, int32_t size);
};

// Entries carry no name or id, so position alone identifies a block: inserting one after the psy
// data at index 2 moves the jigsaw data from 3 to 4 and shifts everything behind it. A new block
// of the save task's table goes before the last entry, which belongs to the separate bonus file.
// The array bound comes from the initialisers, so it follows additions by itself.
inline constexpr SaveBlock kSaveBlocks[] = {
    {kmvoraGetEventFlagData, kmvoraSetEventFlagData},
    {kmvoraGetFortuneData, kmvoraSetFortuneData},
    {kmvoraGetPsyData, kmvoraSetPsyData},
    {kmvoraGetJigsawData, kmvoraSetJigsawData},
    {kmvoraGetBrowserData, kmvoraSetBrowserData},
    {kmvoraGetNPCData, kmvoraSetNPCData},
    {kmwemGetSaveGameData, kmwemSetSaveGameData},
    {kmwemGetSavePlayerData, kmwemSetSavePlayerData},
    {kmwemGetSavePlayerItem, kmwemSetSavePlayerItem},
    {kmwemGetSavePlayerItemHidden, kmwemSetSavePlayerItemHidden},
    {kmwemGetSavePlayData, kmwemSetSavePlayData},
    {kmqujGetSaveFurniture, kmqujSetSaveFurniture},
    {kmqujGetSaveCloth, kmqujSetSaveCloth},
    {kmtezGetSavePlayerInfo, kmtezSetSavePlayerInfo},
    {kmhobiGetSaveCrossAnswer, kmhobiSetSaveCrossAnswer},
    {kmhobiGetSaveNetCrossAnswer, kmhobiSetSaveNetCrossAnswer},
    {kmhobiGetSaveBMData, kmhobiSetSaveBMData},
    {kmhobiGetSaveBMRData, kmhobiSetSaveBMRData},
    {kmhobiGetSaveNameCard, kmhobiSetSaveNameCard},
    {kmhobiGetSaveNCBData, kmhobiSetSaveNCBData},
    {kmhobiGetSaveStarPanel, kmhobiSetSaveStarPanel},
    {kmhobiGetSaveNewsPaper, kmhobiSetSaveNewsPaper},
    {kmhobiGetSaveBloodHatena, kmhobiSetSaveBloodHatena},
    {kmhobiGetSaveBrowserCOU, kmhobiSetSaveBrowserCOU},
    {kmhobiGetSaveDummy, kmhobiSetSaveDummy},
    {kmbixGetSaveData, kmbixSetSaveData},
    {kmwemGetSaveBonusJigsaw, kmwemSetSaveBonusJigsaw},
};

}  // namespace fuzz
