/* SPDX-License-Identifier: MIT */
/* The least a batch can cost at qel's guarantee: the floor's conversion (floor.c: read a
 * plain BMP or PCX, deflate the rows, write a PNG) for every file of a list, in one
 * process, each written under a temporary name beside its target and committed in
 * groups as qel's batch commits them: the group's bytes sent on their way as each file
 * is done, then one flush of their file system, the renames, and one flush of the folder,
 * so that every file and its name outlast a power cut.
 *
 *   qel_batch_floor LIST OUTDIR [GROUP]
 *       (LIST: one path a line; OUTDIR/NAME.png for each; GROUP files a flush, 16 as qel's
 *       batch unless told)
 */
#define _GNU_SOURCE
#define main floor_main
#include "floor.c"
#undef main

typedef struct {
    int fd;
    char temporary[4096], target[4096];
} Pending;

/* The group on the disk, then under its names, then the names on the disk. */
static int commitGroup(Pending *group, int count, int folder) {
    int failed = 0;
    if (count > 0 && syncfs(group[0].fd) != 0) {
        for (int i = 0; i < count; ++i) failed |= fdatasync(group[i].fd) != 0;
    }
    for (int i = 0; i < count; ++i) {
        failed |= close(group[i].fd) != 0;
        failed |= rename(group[i].temporary, group[i].target) != 0;
    }
    return failed | (count > 0 && fsync(folder) != 0);
}

int main(int argc, char **argv) {
    int size = argc == 4 ? atoi(argv[3]) : 16;
    if ((argc != 3 && argc != 4) || size < 1) {
        fprintf(stderr, "usage: qel_batch_floor LIST OUTDIR [GROUP]\n");
        return 2;
    }
    FILE *list = fopen(argv[1], "r");
    int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list == NULL || folder < 0) return 1;
    Pending *group = calloc((size_t)size, sizeof *group);
    int held = 0, failed = 0;
    unsigned number = 0;
    char path[4096];
    while (fgets(path, sizeof path, list) != NULL) {
        path[strcspn(path, "\n")] = '\0';
        if (path[0] == '\0') continue;
        int in = open(path, O_RDONLY | O_CLOEXEC);
        off_t n = in < 0 ? -1 : lseek(in, 0, SEEK_END);
        uint8_t *file = n < 0 ? NULL : malloc((size_t)n + 1);
        Picture pic = {0};
        if (file == NULL || pread(in, file, (size_t)n, 0) != n ||
            (!readBmp(file, (size_t)n, &pic) && !readPcx(file, (size_t)n, &pic))) {
            fprintf(stderr, "qel_batch_floor: %s is neither a plain BMP nor a PCX\n", path);
            failed = 1;
            if (in >= 0) close(in);
            free(file);
            continue;
        }
        close(in);
        narrow(&pic);
        Pending *p = &group[held];
        const char *name = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
        int stem = (int)(strrchr(name, '.') ? strrchr(name, '.') - name : (ptrdiff_t)strlen(name));
        snprintf(p->target, sizeof p->target, "%s/%.*s.png", argv[2], stem, name);
        snprintf(p->temporary, sizeof p->temporary, "%s/.qel-%d-%u.part", argv[2], (int)getpid(), number++);
        p->fd = open(p->temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (p->fd < 0) return 1;
        writePng(&pic, p->fd);
        sync_file_range(p->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        free(pic.rows);
        free(file);
        if (++held == size) {
            failed |= commitGroup(group, held, folder);
            held = 0;
        }
    }
    failed |= commitGroup(group, held, folder);
    fclose(list);
    close(folder);
    free(group);
    return failed;
}
