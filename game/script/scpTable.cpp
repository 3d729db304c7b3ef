// The 308-entry command table: the handler of every command number. Commands 9 and 10 are performed
// by the step itself (their entries only advance); 5 shares the condition of 2.
#include "game/script/scpCommands.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/state/kmFortune.h"

const VoraCommand scpCommandTable[kVoraCommandMax] = {
    scpNOP, scpExit, scpIf, scpElse,  // 0
    scpEndIf, scpIf, scpGoto, scpLabel,  // 4
    scpWait, scpNOP, scpNOP, scpWaitButton,  // 8
    scpWipe, scpWaitWipe, scpFade, scpWaitFade,  // 12
    scpSoundPlay, scpNOP, scpNOP, scpNOP,  // 16
    scpFlagOn, scpFlagOff, scpGetFlag, scpGetFlag16,  // 20
    scpSetFlag16, scpIntroFlagOn, scpIntroFlagOff, scpGetIntroFlag,  // 24
    scpSkulFlagOn, scpSkulFlagOff, scpGetSkulFlag, scpDayFlagOn,  // 28
    scpDayFlagOff, scpGetDayFlag, scpGetDayFlag16, scpSetDayFlag16,  // 32
    scpGetTalkFlag, scpIncTalkFlag, scpCheckTalkDate, scpSetTalkDate,  // 36
    scpIncFlag16, scpDecFlag16, scpPawnshopFlagOn, scpGetFlagStatue,  // 40
    scpSetFlagStatue, scpGetFlagStatuePresent, scpFlagOnStatuePresent, scpFlagOnStatueHint,  // 44
    scpClearTalkFlag, scpNOP, scpItemIn, scpItemOut,  // 48
    scpMoneyIn, scpMoneyOut, scpExpIn, scpSetWorkCommon,  // 52
    scpSetWorkRand, scpSetWorkFlagRand, scpGetItemNum, scpGetCategoryItemNum,  // 56
    scpStampIn, scpFieldItemDel, scpItemInCheck, scpItemPutCheck,  // 60
    scpMapChange, scpGetWork, scpSetWork, scpSetWorkFlag,  // 64
    scpNOP, scpNOP, scpPos, scpRot,  // 68
    scpScl, scpMove, scpMoveWait, scpPan,  // 72
    scpPanWait, scpTilt, scpWaitTilt, scpScale,  // 76
    scpScaleWait, scpCamera, scpDefaultCamera, scpTarget,  // 80
    scpRandTarget, scpVisible, scpInvisible, scpModelChange,  // 84
    scpNOP, scpNOP, scpMotion, scpMotionWait,  // 88
    scpIdleMotion, scpSpeakMotion, scpExtraMotion, scpWalk,  // 92
    scpWalkWait, scpNOP, scpNOP, scpNOP,  // 96
    scpObjGet, scpObjPut, scpObjDel, scpItemPut,  // 100
    scpItemDel, scpAtouch, scpEffect, scpObjAlpha,  // 104
    scpNOP, scpTexAnim, scpLight, scpDefaultLight,  // 108
    scpSetNPC, scpNOP, scpNOP, scpNOP,  // 112
    scpNOP, scpNOP, scpNOP, scpNOP,  // 116
    scpTalk, scpTalkWait, scpTalkMotion, scpTalkEnd,  // 120
    scpTalkingWait, scpTalkFFWait, scpSelect2, scpWaitSelect2,  // 124
    scpSelect3, scpWaitSelect3, scpItemWin, scpItemWinWait,  // 128
    scpItemWinClose, scpCountDownOpen, scpCountDownWait, scpCertOpen,  // 132
    scpCertClose, scpQualifiedOpen, scpQualifiedClose, scpAdanaOpen,  // 136
    scpAdanaWait, scpBirthdayOpen, scpBirthdayClose, scpBirthdayWait,  // 140
    scpBloodOpen, scpBloodClose, scpBloodWait, scpFortuneViewOpen,  // 144
    scpFortuneViewWait, scpUnchikuOpen, scpCrossHintOpen, scpCrossHintWait,  // 148
    scpTarotOpen, scpTarotWait, scpTarotViewOpen, scpTarotViewWait,  // 152
    scpDialog2Open, scpDialog2Wait, scpDialog1Open, scpDialog1Wait,  // 156
    scpSelectStr, scpWaitSelectStr, scpPsyCommentOpen, scpPsyCommentWait,  // 160
    scpEnglishUnchikuOpen, scpNameOpen, scpNameWait, scpNickNameOpen,  // 164
    scpNickNameWait, scpMoneyOpen, scpMoneyClose, scpJigsawViewOpen,  // 168
    scpJigsawViewClose, scpHitMissOpen, scpHitMissClose, scpNamePlateOpen,  // 172
    scpNamePlateClose, scpSexOpen, scpSexClose, scpSexWait,  // 176
    scpQuizSetup, scpQuizQuestion, scpCertSetup, scpQuizChoice,  // 180
    scpAdanaProc, scpGetBirthday, scpGetBirthdayInput, scpHoroscopeProc,  // 184
    scpZodiacProc, scpBloodProc, scpPentagon1Proc, scpPentagon2Proc,  // 188
    scpPentagon3Proc, scpPentagon3Proc2, scpPentagon3Proc3, scpRudivozProc,  // 192
    scpPreRudivozProc, scpQuestionProc, scpQuizWait, scpGetBlood,  // 196
    scpGetBloodInput, scpPanelSelectStr, scpPanelProc, scpSagashiLevelProc,  // 200
    scpSagashiStartProc, scpPsyTestSetup, scpPsyTestChoice, scpPsyTestWait,  // 204
    scpPsyKensaSetup, scpPsyKensaSelect, scpPsyKensaWait, scpCrossAnswerProc,  // 208
    scpSaraoItemProc, scpSagashiEndProc, scpKurereItemProc, scpStampRankProc,  // 212
    scpHiyopyProc, scpPreGAProc, scpGAProc, scpGKBossProc,  // 216
    scpPsyTestProc, scpCertQuestion, scpAffinityProc, scpShopItemWin,  // 220
    scpShopItemWinWait, scpShopItemWinClose, scpHairChange, scpClothTry,  // 224
    scpClothTryEnd, scpNameClose, scpNickNameClose, scpStartGame,  // 228
    scpZizTalk, scpEnterNewGame, scpExitNewGame, scpEnterLoadGame,  // 232
    scpExitLoadGame, scpColorTherapyWait, scpColorTherapy1, scpColorTherapy2,  // 236
    scpColorTherapy3, scpColorTherapy4, scpColorTherapyProc, scpQuiz2Setup,  // 240
    scpQuiz2Question, scpQuiz2Wait, scpStamp, scpStampWait,  // 244
    scpAdana45Check, scpJigsawProc, scpJigsawCompProc, scpHoroPanelViewOpen,  // 248
    scpHoroPanelViewClose, scpStoneOpen, scpCorrectWrongOpen, scpCorrectWrongClose,  // 252
    scpSagashiOpen, scpSagashiClose, scpUnchikuClose, scpHagemashiOpen,  // 256
    scpNewspaperOpen, scpNewspaperClose, scpNumbersProc, scpItemDetailOpen,  // 260
    scpItemDetailClose, scpLanBossProc, scpBottleMailProc, scpCrossCompProc,  // 264
    scpNOP, scpStatueProc, scpDateOpen, scpDateClose,  // 268
    scpTodayRankingOpen, scpTodayRankingClose, scpLoadGame, scpCountDownClose,  // 272
    scpItemGetDialog, scpSelectStrCose, scpFlagOffStatue, scpFlagOffStatuePresent,  // 276
    scpGetFlagStatueHint, scpFlagOffStatueHint, scpZizEndTalk, scpHintOpen,  // 280
    scpSendMessageOpen, scpSendMessageClose, scpColorTherapyOpen, scpColorTherapyClose,  // 284
    scpBloodOpen2, scpBloodClose, scpJigsawViewWait, scpSelectNumOpen,  // 288
    scpWaitSelectNum, scpSelectMsgOpen, scpWaitSelectMsg, scpDebugProc,  // 292
    scpUranaisouOpen2, scpUranaisouClose, scpPsyTestResultOpen, scpPsyTestResultClose,  // 296
    scpPsyKensaResultOpen, scpPsyKensaResultClose, scpBottleProc, scpUnchikuProc,  // 300
    scpPanelSelectStrWait, scpBottleMailCheck, scpBottleMailOpen, scpBottleMailClose,  // 304
};
