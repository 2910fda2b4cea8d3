A sector that fails every second read: FORMAT does not read it, the first
RDCHK reads it well and finds nothing, the second fails the read and
appends it; DISPLAY shows the table keeps it, and EXIT marks it.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh rivuzaz-disk defect disk.img 10 1 5 intermittent:2
@args --disk0 disk.img
@stdin



1


CLEARAST
FORMAT ALL
YES
RDCHK 1
RDCHK 1
DISPLAY
EXIT
@check rivuzaz-disk show disk.img > show.txt && grep -q 'cylinder 10 head 1: interleave 7, bad-block IDs: 5$' show.txt
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7
Formatting logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Formatting logical drive 2...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10
Bad sector at Cyl 10, Head 1, Sector 5: appended to AST
\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: ** Drive parameters **
	Name:				THREE UNIT 30x4
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		30
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	15
	Landing zone cylinder:		29
	Tracks reserved for alternate sectors:	2

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			2
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		1 blocks (16 directory entries)
	Total blocks:			510
	Free bytes:			258048
    Logical drive 1
	Starting cylinder:		8
	Starting head:			0
	Media descriptor byte:		f9 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			510
	Free bytes:			257536
    Logical drive 2
	Starting cylinder:		15
	Starting head:			2
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			986
	Free bytes:			499200

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	10	1	5

Cmd: Marking sectors found in AST
@stderr
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	011h	005h	00ah	000h	0a1h	051h
@status 0
