/* SPDX-License-Identifier: MIT */
/* Times commands side by side: run after run in turn (the first command, the second, ...,
 * then the first again), so that a shared machine's load, which drifts over seconds,
 * weighs on each of them alike. Each run is the wall time from the start of its first
 * process to the end of its last, with no shell: a command may be a pipe of programs
 * (words "|"), its output sent to a file ("> FILE" at its end), each program's
 * environment added to (NAME=VALUE words before it); what it says on its standard error is
 * dropped, and so is its standard output unless sent to a file. The folder given to --empty is emptied
 * before every run, outside the time, so that each run writes new files.
 *
 *   qel_side_by_side [--any-status] [--runs N] [--warmup N] [--empty DIR] COMMAND [:: COMMAND]...
 *
 * Prints a line for each command: its mean and its median in milliseconds, and the most
 * memory one of its programs held (the peak resident size, MB). A command
 * that fails (killed, or a status other than 0 without --any-status) ends the timing.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static int anyStatus; /* a program's exit status is not looked at */

enum { kMaxPrograms = 4, kMaxVariables = 8 };

typedef struct {
    char **argv[kMaxPrograms]; /* each program's words, ended by NULL */
    int programs;
    const char *output;        /* the last program's standard output, or NULL */
    char **envp[kMaxPrograms]; /* each program's environment, with its own variables */
    double *times;
    long peakKb;               /* the most memory a program of it held, in any run */
} Command;

static void emptyFolder(const char *path) {
    DIR *dir = opendir(path);
    if (dir == NULL) return;
    for (struct dirent *entry; (entry = readdir(dir)) != NULL;) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

/* The words from argv[*at] to the next "::" (or the end) as a command. */
static void parse(char **argv, int argc, int *at, Command *c) {
    int start = *at, end = start;
    while (end < argc && strcmp(argv[end], "::") != 0) ++end;
    *at = end + 1;
    argv[end < argc ? end : argc] = NULL;
    if (end - start >= 2 && strcmp(argv[end - 2], ">") == 0) {
        c->output = argv[end - 1];
        argv[end - 2] = NULL;
        end -= 2;
    }
    for (int i = start; i <= end && c->programs < kMaxPrograms; ++i) {
        if (i < end && strcmp(argv[i], "|") != 0) continue;
        argv[i] = NULL;
        /* This program's words from start, its own variables first. */
        char *own[kMaxVariables];
        int variables = 0;
        while (start < i && strchr(argv[start], '=') != NULL && variables < kMaxVariables) own[variables++] = argv[start++];
        size_t inherited = 0;
        while (environ[inherited] != NULL) ++inherited;
        char **envp = calloc(inherited + (size_t)variables + 1, sizeof(char *));
        memcpy(envp, own, (size_t)variables * sizeof(char *));
        memcpy(envp + variables, environ, inherited * sizeof(char *));
        c->envp[c->programs] = envp;
        c->argv[c->programs++] = argv + start;
        start = i + 1;
    }
}

/* One run of a command: its wall time in milliseconds, or a negative number if a
 * program of it fails. */
static double run(Command *c) {
    struct timespec start, end;
    pid_t pids[kMaxPrograms];
    int input = -1, failed = 0;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int p = 0; p < c->programs; ++p) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (p + 1 < c->programs) {
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        } else if (c->output != NULL) {
            posix_spawn_file_actions_addopen(&actions, 1, c->output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        if (posix_spawnp(&pids[p], c->argv[p][0], &actions, NULL, c->argv[p], c->envp[p]) != 0) {
            pids[p] = -1;
            failed = 1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (input >= 0) close(input);
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        input = pipeEnds[0];
    }
    for (int p = 0; p < c->programs; ++p) {
        int status = 0;
        struct rusage usage = {0};
        if (pids[p] > 0 && (wait4(pids[p], &status, 0, &usage) < 0 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !anyStatus))) {
            failed = 1;
        }
        if (pids[p] > 0 && usage.ru_maxrss > c->peakKb) c->peakKb = usage.ru_maxrss;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (failed) return -1;
    return (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
}

static int byValue(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv) {
    int runs = 30, warmup = 5, at = 1;
    const char *folder = NULL;
    for (; at < argc && strncmp(argv[at], "--", 2) == 0; ++at) {
        if (strcmp(argv[at], "--any-status") == 0) anyStatus = 1;
        else if (at + 1 < argc && strcmp(argv[at], "--runs") == 0) runs = atoi(argv[++at]);
        else if (at + 1 < argc && strcmp(argv[at], "--warmup") == 0) warmup = atoi(argv[++at]);
        else if (at + 1 < argc && strcmp(argv[at], "--empty") == 0) folder = argv[++at];
        else break;
    }
    if (at >= argc || runs < 1 || warmup < 0) {
        fprintf(stderr, "usage: qel_side_by_side [--any-status] [--runs N] [--warmup N] [--empty DIR] COMMAND [:: COMMAND]...\n");
        return 2;
    }
    Command commands[32];
    int count = 0;
    while (at < argc && count < 32) {
        memset(&commands[count], 0, sizeof commands[count]);
        parse(argv, argc, &at, &commands[count]);
        commands[count].times = calloc((size_t)runs, sizeof(double));
        ++count;
    }
    for (int r = -warmup; r < runs; ++r) {
        for (int i = 0; i < count; ++i) {
            if (folder != NULL) emptyFolder(folder);
            double ms = run(&commands[i]);
            if (ms < 0) {
                fprintf(stderr, "qel_side_by_side: %s failed\n", commands[i].argv[0][0]);
                return 1;
            }
            if (r >= 0) commands[i].times[r] = ms;
        }
    }
    for (int i = 0; i < count; ++i) {
        double sum = 0;
        for (int r = 0; r < runs; ++r) sum += commands[i].times[r];
        qsort(commands[i].times, (size_t)runs, sizeof(double), byValue);
        double median = runs % 2 ? commands[i].times[runs / 2]
                                 : (commands[i].times[runs / 2 - 1] + commands[i].times[runs / 2]) / 2;
        printf("%.4f %.4f %.1f\n", sum / runs, median, (double)commands[i].peakKb / 1024);
    }
    return 0;
}
