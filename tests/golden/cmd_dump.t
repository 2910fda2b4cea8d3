DUMP of a sector filled with 0x41 (it also reads with a corrected data
error: the dump comes without a message), DUMP's four refusals in their
order, and a read that aborts: its report comes without "** Aborting **"
and the next command runs.
@sh rivuzaz-disk create disk.img --cylinders 40 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n2\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@# Block 156 is cylinder 2, head 1, sector 3.
@sh head -c 512 /dev/zero | tr '\0' A | dd of=disk.img bs=512 seek=156 conv=notrunc status=none
@sh rivuzaz-disk defect disk.img 2 1 3 correctable
@sh rivuzaz-disk defect disk.img 4 0 0 abort
@args --disk0 disk.img
@stdin



2


DUMP 2 1 3
DUMP
DUMP 1 2
DUMP 40 0 0
DUMP -1 0 0
DUMP 0 4 0
DUMP 0 256 0
DUMP 0 0 17
DUMP 0 0 257
DUMP 4 0 0
DUMP 0 0 0 EXTRA WORDS
EXIT
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: 0000  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0010  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0020  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0030  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0040  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0050  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0060  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0070  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0080  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0090  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
00a0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
00b0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
00c0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
00d0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
00e0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
00f0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0100  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0110  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0120  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0130  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0140  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0150  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0160  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0170  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0180  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
0190  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
01a0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
01b0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
01c0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
01d0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
01e0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|
01f0  41 41 41 41 41 41 41 41-41 41 41 41 41 41 41 41 |AAAAAAAAAAAAAAAA|

Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 
Cmd: 0000  3b 6d 27 00 03 10 01 05-05 27 00 00 00 01 3c 00 |;m'______'____<_|
0010  0f 00 01 63 00 00 00 00-00 00 00 00 00 00 00 00 |___c____________|
0020  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0030  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0040  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0050  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0060  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0070  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0080  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0090  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00a0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00b0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00c0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00d0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00e0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
00f0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0100  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0110  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0120  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0130  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0140  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0150  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0160  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0170  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0180  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
0190  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01a0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01b0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01c0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01d0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01e0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|
01f0  00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00 |________________|

Cmd: \
@stderr
\aToo few parameters
\aToo few parameters
\aBad cylinder address
\aBad cylinder address
\aBad head number
\aBad head number
\aBad sector number
\aBad sector number
\aCommand abort error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	004h	000h	000h	004h	000h	0a0h	051h
@status 0
