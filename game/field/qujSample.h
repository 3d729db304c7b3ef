// The sample task (KM_TASK_SAMPLE, run only in KM_MODE_SAMPLE): a developer's test slot that reports
// itself on the debug text overlay.
#pragma once

void qujSampleStartUp();
void qujSampleTaskInit();
void qujSampleTaskFrame();
void qujSampleTaskExit();
