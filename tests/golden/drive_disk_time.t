--disk-time: at the end, the drive-time model's total of the session's
work, one line on standard error: here a CLEARAST (which also checks the
alternate area with four patterns written and read back) and a FORMAT ALL
of a 30 x 4 disk, each track's format a turn at 3600 rpm.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img --disk-time
@stdin



1


CLEARAST
FORMAT ALL
YES
EXIT
@stdout

       Hard Disk Utility Program Version 3.4  (11/13/85)
rivuzaz: hard disk preparation for MS-DOS - format, surface check, bad sectors

Program configuration:
            
	MS-DOS version All Operating System
	          KVX Hard Disk System

Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
Commands:

BADSECTOR t h s		Add indicated sector to AST
CHANGE			Change removable disk cartridge
CLEARAST		Clear AST
DISPLAY			Display current parameters, bad sector list
DRIVE n			Select drive n for subsequent operations
DUMP t h s		Dump disk sector in hex
FORMAT lunit		Format logical disk(s)
INIT lunit		Initialize logical disk(s) for MS-DOS
SKEW n			Set system area skew value
RDCHK lunit		Read only test for bad sectors of logical disk(s)
WRTCHK lunit		Write/read test for bad sectors
HELP			Display this message
EXIT			Exit from this program

    lunit represents one or more logical unit numbers and may be specified
    by listing the desired units separated by spaces.  ALL will cause all
    logical units to be processed.

Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7
Formatting logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Formatting logical drive 2...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29
Cmd: \
@stderr
rivuzaz: emulated drive time 0:00:04
@status 0
